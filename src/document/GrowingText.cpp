#include "GrowingText.h"

#include "Escape.h"
#include "NodeLayout.h"
#include "TextStorage.h"

#include <charconv>
#include <cstring>

namespace velmarin::quillmesh::designdescription::document::growing {

namespace {

char const emptyObjectText[] = "{}";
char const emptyArrayText[] = "[]";

// A metadata object, or an array, ends in one closing byte; a relationship
// in two, its metadata's and its own.
constexpr std::size_t listClosing = 1;
constexpr std::size_t relationshipClosing = 2;

// The node's text with room for `grown` bytes and a NUL; null when out of
// memory.
char *roomFor(Room &room, Node *node, std::size_t grown) noexcept
{
    // Most appends fit the room the text has.
    if (grown + 1 > document::text::capacity(node))
        return document::text::reserve(room, node, grown + 1, layout::length(node), true);
    return layout::text(node);
}

// Makes room for `added` bytes before the `closing` bytes that end the text
// and returns where they go; the closing bytes and the NUL already stand
// after them.
template <std::size_t closing = listClosing>
char *insertAtEnd(Room &room, Node *node, std::size_t added) noexcept
{
    std::size_t const length = layout::length(node);
    std::size_t const grown = length + added;
    char *const text = roomFor(room, node, grown);
    if (text == nullptr)
        return nullptr;
    // The last first, since the two places may overlap.
    for (std::size_t i = 1; i <= closing; ++i)
        text[grown - i] = text[length - i];
    text[grown] = '\0';
    layout::setLength(node, grown);
    return text + length - closing;
}

// A JSON string of `size` bytes without its quotes: a text that needs no
// escape, as measured, is copied without another look.
char *writeString(char *out, char const *text, std::size_t length, std::size_t size)
{
    *out++ = '"';
    if (size == length) {
        // An empty view may have no bytes at all to copy from.
        if (length != 0)
            std::memcpy(out, text, length);
        out += length;
    } else {
        out = writeEscaped(out, text, length);
    }
    *out++ = '"';
    return out;
}

// Writes `"key":"value"`, key.size() + value.size() + 5 bytes, with the
// texts copied as they stand and checked on the way, so that they are read
// once; false when one needs an escape, and the bytes are to be written
// again.
bool writePlainPair(char *out, std::string_view key, std::string_view value) noexcept
{
    *out++ = '"';
    bool const plainKey = copyPlain(out, key.data(), key.size());
    out += key.size();
    *out++ = '"';
    *out++ = ':';
    *out++ = '"';
    bool const plainValue = copyPlain(out, value.data(), value.size());
    out[value.size()] = '"';
    return plainKey && plainValue;
}

// The longest decimal text of an id.
constexpr std::size_t longestId = 11;

// The decimal text of an id, without a NUL; returns its end.
char *writeId(char *out, std::int32_t id)
{
    return std::to_chars(out, out + longestId, id).ptr;
}

// Ends an array of ids whose last id ends at `end`.
void closeArray(Node *array, char *end) noexcept
{
    end[0] = ']';
    end[1] = '\0';
    layout::setLength(array, static_cast<std::size_t>(end + 1 - layout::text(array)));
}

} // namespace

Pair::Pair(std::string_view key, std::string_view value) noexcept
    : m_key(key.data())
    , m_value(value.data())
    , m_keyLength(key.size())
    , m_valueLength(value.size())
    , m_keySize(escapedLength(m_key, m_keyLength))
    , m_valueSize(escapedLength(m_value, m_valueLength))
{
}

char *Pair::write(char *out) const noexcept
{
    out = writeString(out, m_key, m_keyLength, m_keySize);
    *out++ = ':';
    return writeString(out, m_value, m_valueLength, m_valueSize);
}

Node *emptyObject(nodes::Block &block, std::size_t room) noexcept
{
    if (room == 0)
        return block.staticRaw(emptyObjectText, sizeof emptyObjectText - 1);
    char *text = nullptr;
    Node *const node = block.raw(room, 2, text);
    if (node != nullptr) {
        text[0] = '{';
        text[1] = '}';
    }
    return node;
}

Node *emptyArray(nodes::Block &block) noexcept
{
    return block.staticRaw(emptyArrayText, sizeof emptyArrayText - 1);
}

Node *arrayWith(nodes::Block &block, std::int32_t id) noexcept
{
    static_assert(arrayRoom >= longestId + 3);
    char *text = nullptr;
    Node *const node = block.raw(arrayRoom, 0, text);
    if (node != nullptr) {
        text[0] = '[';
        closeArray(node, writeId(text + 1, id));
    }
    return node;
}

namespace {

// Appends the pair to the metadata object that ends before the last
// `closing` braces of the node's text.
template <std::size_t closing>
bool addPairBefore(Room &room, Node *node, std::string_view key, std::string_view value) noexcept
{
    // Where the pair, after a comma unless it is the first, takes the
    // place of the closing braces.
    std::size_t const at = layout::length(node) - closing;
    // Only a metadata object can be empty: a relationship holds a pair.
    std::size_t const comma = closing == listClosing && at == 1 ? 0 : 1;
    std::size_t const plain = key.size() + value.size() + 5;
    char *out = insertAtEnd<closing>(room, node, comma + plain);
    if (out == nullptr)
        return false;
    if (comma != 0)
        *out++ = ',';
    if (writePlainPair(out, key, value))
        return true;
    Pair const pair(key, value);
    if (insertAtEnd<closing>(room, node, pair.size() - plain) == nullptr) {
        // The node as it was: its closing braces back after the last pair.
        char *const text = layout::text(node);
        std::memset(text + at, '}', closing);
        text[at + closing] = '\0';
        layout::setLength(node, at + closing);
        return false;
    }
    pair.write(layout::text(node) + at + comma);
    return true;
}

// Writes `"name":` and returns its end.
char *writeName(char *out, std::string_view name) noexcept
{
    *out++ = '"';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '"';
    *out++ = ':';
    return out;
}

} // namespace

bool addPair(Room &room, Node *object, std::string_view key, std::string_view value) noexcept
{
    return addPairBefore<listClosing>(room, object, key, value);
}

bool addRelationshipPair(Room &room, Node *relationship, std::string_view key, std::string_view value) noexcept
{
    return addPairBefore<relationshipClosing>(room, relationship, key, value);
}

Node *relationshipWith(nodes::Block &block, Room &room, std::int32_t id, std::string_view key,
                       std::string_view value) noexcept
{
    char *text = nullptr;
    Node *const node = block.raw(relationshipRoom(key, value), 0, text);
    if (node == nullptr)
        return nullptr;
    char *out = text;
    *out++ = '{';
    out = writeName(out, designdescription::layout::relationship::id);
    out = writeId(out, id);
    *out++ = ',';
    out = writeName(out, designdescription::layout::relationship::metadata);
    *out++ = '{';
    bool const plain = writePlainPair(out, key, value);
    // One that needs an escape is written into the empty metadata instead.
    if (plain)
        out += key.size() + value.size() + 5;
    *out++ = '}';
    *out++ = '}';
    *out = '\0';
    layout::setLength(node, static_cast<std::size_t>(out - text));
    if (plain)
        return node;
    Pair const pair(key, value);
    char *const at = insertAtEnd<relationshipClosing>(room, node, pair.size());
    if (at == nullptr)
        return nullptr;
    pair.write(at);
    return node;
}

bool addId(Room &room, Node *array, std::int32_t id) noexcept
{
    // Room for the longest id; the digits are written in place, and the
    // text ends where they do.
    std::size_t const length = layout::length(array);
    char *const text = roomFor(room, array, length + 1 + longestId);
    if (text == nullptr)
        return false;
    char *out = text + length - 1;
    if (length != 2)
        *out++ = ',';
    closeArray(array, writeId(out, id));
    return true;
}

} // namespace velmarin::quillmesh::designdescription::document::growing
