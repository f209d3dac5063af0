#include "GrowingText.h"

#include "Escape.h"
#include "Nodes.h"
#include "TextStorage.h"

#include <cjson/cJSON.h>

#include <charconv>
#include <cstring>

namespace velmarin::quillmesh::designdescription::document::growing {

namespace {

char const emptyObjectText[] = "{}";
char const emptyArrayText[] = "[]";

std::size_t lengthOf(Node const *node)
{
    return static_cast<std::size_t>(node->valuedouble);
}

// Makes room for `added` bytes before the closing brace or bracket and
// returns where they go; the closing byte and the NUL already stand after
// them.
char *insertAtEnd(Room &room, Node *node, std::size_t added) noexcept
{
    std::size_t const length = lengthOf(node);
    std::size_t const grown = length + added;
    char *const text = document::text::reserve(room, node, grown + 1, length, true);
    if (text == nullptr)
        return nullptr;
    text[grown - 1] = text[length - 1];
    text[grown] = '\0';
    node->valuedouble = static_cast<double>(grown);
    return text + length - 1;
}

char *writeString(char *out, char const *text, std::size_t length)
{
    *out++ = '"';
    out = writeEscaped(out, text, length);
    *out++ = '"';
    return out;
}

} // namespace

Node *emptyObject(Room &room) noexcept
{
    return nodes::staticRaw(room, emptyObjectText, sizeof emptyObjectText - 1);
}

Node *emptyArray(Room &room) noexcept
{
    return nodes::staticRaw(room, emptyArrayText, sizeof emptyArrayText - 1);
}

Node *objectWith(Room &room, char const *key, char const *value) noexcept
{
    Node *const node = emptyObject(room);
    return node != nullptr && addPair(room, node, key, value) ? node : nullptr;
}

Node *arrayWith(Room &room, std::int32_t id) noexcept
{
    Node *const node = emptyArray(room);
    return node != nullptr && addId(room, node, id) ? node : nullptr;
}

bool addPair(Room &room, Node *object, char const *key, char const *value) noexcept
{
    bool const empty = lengthOf(object) == 2;
    std::size_t const keyLength = std::strlen(key);
    std::size_t const valueLength = std::strlen(value);
    std::size_t const added = (empty ? 0 : 1) + escapedLength(key, keyLength) + escapedLength(value, valueLength) + 5;
    char *out = insertAtEnd(room, object, added);
    if (out == nullptr)
        return false;
    if (!empty)
        *out++ = ',';
    out = writeString(out, key, keyLength);
    *out++ = ':';
    writeString(out, value, valueLength);
    return true;
}

bool addId(Room &room, Node *array, std::int32_t id) noexcept
{
    bool const empty = lengthOf(array) == 2;
    char digits[12];
    std::size_t const length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, id).ptr - digits);
    char *out = insertAtEnd(room, array, (empty ? 0 : 1) + length);
    if (out == nullptr)
        return false;
    if (!empty)
        *out++ = ',';
    std::memcpy(out, digits, length);
    return true;
}

} // namespace velmarin::quillmesh::designdescription::document::growing
