#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_NODES_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_NODES_H

#include "Arena.h"
#include "DocumentNames.h"
#include "Node.h"
#include "NodeLayout.h"
#include "Room.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Making the nodes of the document in a room, linking them, and changing
// their values in place. Nodes are cJSON nodes that cJSON's own reading and
// printing functions take as theirs; none of them may be freed by cJSON,
// since they live in a room, and the library never hands one to
// cJSON_Delete or to a cJSON function that frees or relinks nodes. Every
// string and raw node made here knows its length (NodeLayout.h), so that
// printing need not measure it.
//
// The making functions give null when the room is out of memory; the
// linking functions allocate nothing and cannot fail.

namespace velmarin::quillmesh::designdescription::document::nodes {

// What a block of `count` nodes and `textRoom` bytes of text takes of its
// room, to size a room's first chunk.
constexpr std::size_t roomFor(std::size_t count, std::size_t textRoom) noexcept;

// Nodes made together, in one piece of a room taken at once: a fragment's
// nodes and its first texts cost one step of the room, not one per node.
// Making more nodes or text than the block was made for is a fault of the
// caller's; each making function gives null only when the block itself
// could not be taken.
class Block {
public:
    // `count` nodes and `textRoom` bytes of text, NULs included; a text
    // takes its length rounded up to eight bytes.
    Block(Room &room, std::size_t count, std::size_t textRoom) noexcept;
    // The same in memory of the caller's, roomFor(count, textRoom) bytes
    // aligned for a node.
    Block(void *memory, std::size_t count) noexcept;
    bool ok() const noexcept { return m_node != nullptr; }

    Node *object() noexcept;
    Node *array() noexcept;
    Node *null() noexcept;
    // A string node that refers to a text that outlives the tree (a
    // default, an array whose length is known); setText puts a copy in its
    // place.
    template <std::size_t N>
    Node *staticText(char const (&text)[N]) noexcept
    {
        return staticText(text, N - 1);
    }
    // A string node holding a copy of `length` bytes of `text`.
    Node *text(char const *text, std::size_t length) noexcept;
    // A number node of the layer's (NodeLayout.h), which takes no text room
    // and is formatted when printed; setInteger changes it in place.
    Node *integer(std::int64_t value) noexcept; // a 32-bit value, signed or not
    // A raw node that refers to a text that outlives the tree, `{}` or
    // `[]`, and grows at its end later (GrowingText.h).
    Node *staticRaw(char const *text, std::size_t length) noexcept;
    // A raw node with `capacity` bytes of the text room, and its text, to
    // be written by the caller: `length` bytes and a NUL.
    Node *raw(std::size_t capacity, std::size_t length, char *&text) noexcept;

    // Rounds a text's size up as the block does.
    static constexpr std::size_t textSize(std::size_t size) { return arena::aligned(size); }

private:
    Node *staticText(char const *text, std::size_t length) noexcept;
    // A node of `type` referring to `text`, which has `capacity` bytes.
    Node *withText(int type, char *text, std::size_t capacity, std::size_t length) noexcept;
    Node *node(int type) noexcept;
    char *takeText(std::size_t size) noexcept;

    Node *m_node = nullptr;
    char *m_text = nullptr;
};

// The small makers, inline where a fragment makes its nodes.

inline Node *Block::node(int type) noexcept
{
    if (m_node == nullptr)
        return nullptr;
    return layout::setKind(m_node++, type);
}

inline char *Block::takeText(std::size_t size) noexcept
{
    char *const text = m_text;
    m_text += textSize(size);
    return text;
}

inline Node *Block::object() noexcept
{
    return node(cJSON_Object);
}

inline Node *Block::array() noexcept
{
    return node(cJSON_Array);
}

inline Node *Block::null() noexcept
{
    return node(cJSON_NULL);
}

inline Node *Block::withText(int type, char *text, std::size_t capacity, std::size_t length) noexcept
{
    Node *const made = node(type);
    if (made != nullptr)
        layout::setText(made, text, capacity, length);
    return made;
}

inline Node *Block::staticText(char const *text, std::size_t length) noexcept
{
    // Capacity 0: a static text is never written.
    return withText(cJSON_String, const_cast<char *>(text), 0, length);
}

inline Node *Block::integer(std::int64_t value) noexcept
{
    Node *const made = node(cJSON_Number);
    if (made != nullptr)
        layout::setInteger(made, value);
    return made;
}

inline Node *Block::staticRaw(char const *text, std::size_t length) noexcept
{
    return withText(cJSON_Raw, const_cast<char *>(text), 0, length);
}

// Appends `value` to an array, in constant time.
using layout::append;

// Appends `value` to `object` under a fixed name.
inline void addMember(Node *object, FixedName const &name, Node *value) noexcept
{
    layout::setFixedName(value, name);
    layout::append(object, value);
}

// Appends `count` nodes in a row, fresh from one Block, to the empty
// `object` under the names given, in order: a fragment's members linked in
// one pass.
inline void addMembers(Node *object, Node *first, FixedName const *const *names, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        layout::setFixedName(first + i, *names[i]);
    layout::appendRun(object, first, count);
}

// Makes the string node hold a copy of `text`, in place. False, and the
// node unchanged, when out of memory.
bool setText(Room &room, Node *string, std::string_view text) noexcept;
// The text of a string node.
char const *textOf(Node const *string) noexcept;
// Changes a node from Block::integer to `value`; cannot fail.
using layout::setInteger;

constexpr std::size_t roomFor(std::size_t count, std::size_t textRoom) noexcept
{
    return count * sizeof(Node) + Block::textSize(textRoom);
}

} // namespace velmarin::quillmesh::designdescription::document::nodes

#endif
