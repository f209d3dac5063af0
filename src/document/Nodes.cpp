#include "Nodes.h"

#include "NodeFlags.h"
#include "TextStorage.h"

#include <cjson/cJSON.h>

#include <charconv>
#include <cstring>
#include <new>

// The nodes rely on cJSON 1.7's node record and type bits, checked against
// the linked release by the tests.
#if CJSON_VERSION_MAJOR != 1 || CJSON_VERSION_MINOR != 7 || CJSON_VERSION_PATCH < 15
#  error "cJSON 1.7.15 or a later 1.7 release is required"
#endif

namespace velmarin::quillmesh::designdescription::document::nodes {

namespace {

Node *make(Room &room, int type) noexcept
{
    void *const memory = room.take(sizeof(Node));
    if (memory == nullptr)
        return nullptr;
    auto *const node = new (memory) Node{};
    node->type = type;
    return node;
}

// A raw node with room for any 64-bit integer's text and its NUL: a
// version's is written in place.
Node *rawInteger(Room &room) noexcept
{
    auto *const text = static_cast<char *>(room.take(integerRoom));
    Node *const node = text != nullptr ? make(room, cJSON_Raw | cJSON_IsReference | flag::knownLength) : nullptr;
    if (node != nullptr) {
        node->valuestring = text;
        node->valueint = static_cast<int>(integerRoom);
    }
    return node;
}

void writeInteger(Node *node, std::int64_t value) noexcept
{
    char *const text = node->valuestring;
    char *const end = std::to_chars(text, text + integerRoom - 1, value).ptr;
    *end = '\0';
    node->valuedouble = static_cast<double>(end - text);
}

} // namespace

std::size_t roomFor(std::size_t count, std::size_t textRoom) noexcept
{
    return count * sizeof(Node) + textRoom;
}

Node *object(Room &room) noexcept
{
    return make(room, cJSON_Object);
}

Node *array(Room &room) noexcept
{
    return make(room, cJSON_Array);
}

Node *null(Room &room) noexcept
{
    return make(room, cJSON_NULL);
}

Node *staticText(Room &room, char const *text) noexcept
{
    // cJSON_IsReference: the node does not own its text.
    Node *const node = make(room, cJSON_String | cJSON_IsReference | flag::knownLength);
    if (node != nullptr) {
        node->valuestring = const_cast<char *>(text);
        node->valuedouble = static_cast<double>(std::strlen(text));
    }
    return node;
}

Node *text(Room &room, char const *text, std::size_t length) noexcept
{
    Node *const node = staticText(room, "");
    if (node == nullptr)
        return nullptr;
    char *const copy = document::text::reserve(room, node, length + 1, 0, false);
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    node->valuedouble = static_cast<double>(length);
    return node;
}

Node *integer(Room &room, std::int64_t value) noexcept
{
    Node *const node = rawInteger(room);
    if (node != nullptr)
        writeInteger(node, value);
    return node;
}

Node *version(Room &room, unsigned int value) noexcept
{
    return integer(room, value);
}

Node *staticRaw(Room &room, char const *text, std::size_t length) noexcept
{
    Node *const node = make(room, cJSON_Raw | cJSON_IsReference | flag::knownLength);
    if (node != nullptr) {
        node->valuestring = const_cast<char *>(text);
        node->valuedouble = static_cast<double>(length);
    }
    return node;
}

void addMember(Node *object, FixedName const &name, Node *value) noexcept
{
    // cJSON_StringIsConst: the name is not the node's to free.
    value->string = const_cast<char *>(name.text);
    value->type |= cJSON_StringIsConst | flag::fixedName;
    append(object, value);
}

void append(Node *array, Node *value) noexcept
{
    // cJSON's list: the first child's prev is the last child, and the last
    // child's next is null.
    Node *const first = array->child;
    if (first == nullptr) {
        array->child = value;
        value->prev = value;
        return;
    }
    Node *const last = first->prev;
    last->next = value;
    value->prev = last;
    first->prev = value;
}

bool setText(Room &room, Node *string, char const *text) noexcept
{
    std::size_t const size = std::strlen(text) + 1;
    char *const copy = document::text::reserve(room, string, size, 0, false);
    if (copy == nullptr)
        return false;
    std::memcpy(copy, text, size);
    string->valuedouble = static_cast<double>(size - 1);
    return true;
}

char const *textOf(Node const *string) noexcept
{
    return string->valuestring;
}

void setVersion(Node *number, unsigned int value) noexcept
{
    writeInteger(number, value);
}

} // namespace velmarin::quillmesh::designdescription::document::nodes
