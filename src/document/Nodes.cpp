/*
 * Lays nodes and their texts out in memory from a room, and replaces the text of a string node. A
 * Block takes one piece for a fixed count of nodes with the text bytes behind them, then hands out
 * both from front to back without checking for the end. setText writes over the present text where
 * it fits, and otherwise gets a larger place first.
 */
#include "Nodes.h"

#include "NodeLayout.h"
#include "TextStorage.h"

#include <cjson/cJSON.h>

#include <cstring>

namespace velmarin::quillmesh::designdescription::document::nodes {

Block::Block(Room &room, std::size_t count, std::size_t textRoom) noexcept
    : Block(room.take(roomFor(count, textRoom)), count)
{
}

Block::Block(void *memory, std::size_t count) noexcept
{
    if (memory == nullptr)
        return;
    m_node = layout::makeRun(memory, count);
    m_text = reinterpret_cast<char *>(m_node + count);
}

Node *Block::text(char const *text, std::size_t length) noexcept
{
    if (m_node == nullptr)
        return nullptr;
    char *const copy = takeText(length + 1);
    // An empty view may have no bytes at all to copy from.
    if (length != 0)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    // The node records the rounded size: 5 bytes and a NUL need 6, take 8, and give a capacity of
    // 8.
    return withText(cJSON_String, copy, textSize(length + 1), length);
}

Node *Block::raw(std::size_t capacity, std::size_t length, char *&text) noexcept
{
    if (m_node == nullptr)
        return nullptr;
    // `capacity` must exceed `length`, as the NUL is set here before the caller writes the bytes.
    text = takeText(capacity);
    text[length] = '\0';
    return withText(cJSON_Raw, text, textSize(capacity), length);
}

bool setText(Room &room, Node *string, std::string_view text) noexcept
{
    std::size_t const length = text.size();
    char *copy = layout::text(string);
    // A static text has capacity 0, so even an empty text, which needs 1 byte, moves off it and
    // the constant is not written.
    if (layout::ownsText(string) || length + 1 > layout::roomCapacity(string)) {
        // A default's first text goes straight to the room; others as
        // TextStorage.h says.
        bool const first = !layout::ownsText(string) && layout::roomCapacity(string) == 0;
        if (first && length + 1 <= Room::largestShared) {
            copy = static_cast<char *>(room.take(length + 1));
            if (copy != nullptr)
                layout::placeTextInRoom(string, copy, length + 1);
        } else {
            copy = document::text::reserve(room, string, length + 1, 0, false);
        }
        if (copy == nullptr)
            return false;
    }
    if (length != 0)
        std::memcpy(copy, text.data(), length);
    copy[length] = '\0';
    layout::setLength(string, length);
    return true;
}

char const *textOf(Node const *string) noexcept
{
    return layout::text(string);
}

} // namespace velmarin::quillmesh::designdescription::document::nodes
