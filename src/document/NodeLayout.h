#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_NODELAYOUT_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_NODELAYOUT_H

#include "DocumentNames.h"
#include "Node.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

// How the layer keeps its nodes in cJSON's node record, and the only code
// that reads or writes the record's fields. Besides what cJSON means by
// them (the kind in the low byte of the type, the text of a string or raw
// node, the name, the links of a list), the layer puts to use what cJSON
// neither prints nor reads for a string or raw node:
// - the number field holds the text's length, without its NUL;
// - the integer field holds the text's capacity in the room;
// - bits of the type above those cJSON reads (it keeps the kind in the low
//   byte and two flags above it, and leaves other bits as they are) mark
//   what the layer knows of a node;
// - an integer of the layer's is a number node whose value is kept as cJSON
//   keeps it, and which the layer's printer formats itself;
// - a fixed name (DocumentNames.h) has its length in the byte before it.
// Checking the layer against a new cJSON release, or changing how it keeps
// a node, starts and ends here; the tests check the rest against the
// linked release.

#if CJSON_VERSION_MAJOR != 1 || CJSON_VERSION_MINOR != 7 || CJSON_VERSION_PATCH < 15
#  error "cJSON 1.7.15 or a later 1.7 release is required"
#endif

namespace velmarin::quillmesh::designdescription::document::layout {

static_assert(sizeof(Node) % 8 == 0, "texts after the nodes of a block stay aligned");

namespace flag {
// The text has a chunk of its own (TextStorage.h).
inline constexpr int ownText = 1 << 12;
// The name is a FixedName.
inline constexpr int fixedName = 1 << 13;
// The length of the text is kept in the number field.
inline constexpr int knownLength = 1 << 14;
// A number node holding a 32-bit integer, signed or not.
inline constexpr int integer = 1 << 15;
} // namespace flag

// `count` nodes in a row in `memory`, with no kind, value, name or links:
// one clearing for a fragment's nodes rather than one a node.
inline Node *makeRun(void *memory, std::size_t count) noexcept
{
    auto *const bytes = static_cast<unsigned char *>(memory);
    Node *const first = new (bytes) Node{};
    for (std::size_t i = 1; i < count; ++i)
        new (bytes + i * sizeof(Node)) Node{};
    return first;
}

// Gives a node of makeRun its kind.
inline Node *setKind(Node *node, int kind) noexcept
{
    node->type = kind;
    return node;
}

// What cJSON takes the node for: cJSON_Object, cJSON_String, ...
inline int kind(Node const *node) noexcept
{
    return node->type & 0xFF;
}

// Lists, linked as cJSON links them: the first child's prev is the last
// child, and the last child's next is null.
inline Node *firstChild(Node const *node) noexcept
{
    return node->child;
}

inline Node *next(Node const *node) noexcept
{
    return node->next;
}

// Appends `value` to an array or object, in constant time.
inline void append(Node *list, Node *value) noexcept
{
    Node *const first = list->child;
    if (first == nullptr) {
        list->child = value;
        value->prev = value;
        return;
    }
    Node *const last = first->prev;
    last->next = value;
    value->prev = last;
    first->prev = value;
}

// Links `count` nodes in a row, none in a list yet, as the children of an
// empty array or object, in order.
inline void appendRun(Node *list, Node *first, std::size_t count) noexcept
{
    list->child = first;
    for (std::size_t i = 1; i < count; ++i) {
        first[i - 1].next = &first[i];
        first[i].prev = &first[i - 1];
    }
    first->prev = &first[count - 1];
}

// Names of object members.
inline char const *name(Node const *member) noexcept
{
    return member->string;
}

inline void setFixedName(Node *member, FixedName const &name) noexcept
{
    // cJSON_StringIsConst: the name is not the node's to free.
    member->string = const_cast<char *>(name.text);
    member->type |= cJSON_StringIsConst | flag::fixedName;
}

inline bool hasFixedName(Node const *member) noexcept
{
    return (member->type & flag::fixedName) != 0;
}

// The length of a fixed name, from the byte before its text.
inline std::size_t fixedNameLength(Node const *member) noexcept
{
    return reinterpret_cast<unsigned char const *>(member->string)[-1];
}

// The text of a string or raw node; null in a node cJSON made without one.
inline char *text(Node const *node) noexcept
{
    return node->valuestring;
}

// Makes a node from makeRun() a string or raw node of the layer's, referring to
// `text`, which has `capacity` bytes in the room (0 for a static text) and
// `length` bytes before its NUL. cJSON_IsReference: no node owns its text;
// the room does.
inline void setText(Node *node, char *text, std::size_t capacity, std::size_t length) noexcept
{
    node->type |= cJSON_IsReference | flag::knownLength;
    node->valuestring = text;
    node->valueint = static_cast<int>(capacity);
    node->valuedouble = static_cast<double>(static_cast<std::int64_t>(length));
}

// Whether the text's length is kept; every text the layer makes has it.
inline bool knowsLength(Node const *node) noexcept
{
    return (node->type & flag::knownLength) != 0;
}

// Through a signed integer, which converts to and from a double in one
// instruction; a text never holds 2^63 bytes.
inline std::size_t length(Node const *node) noexcept
{
    return static_cast<std::size_t>(static_cast<std::int64_t>(node->valuedouble));
}

inline void setLength(Node *node, std::size_t length) noexcept
{
    node->valuedouble = static_cast<double>(static_cast<std::int64_t>(length));
}

// Whether the text has a chunk of its own; else it is in the room, or
// static.
inline bool ownsText(Node const *node) noexcept
{
    return (node->type & flag::ownText) != 0;
}

// The capacity of a text in the room; 0 for a static one.
inline std::size_t roomCapacity(Node const *node) noexcept
{
    return static_cast<std::size_t>(node->valueint);
}

// Where the text is now: in `capacity` bytes of the room (grown in place,
// or moved), or in a chunk of its own, which knows its size.
inline void placeTextInRoom(Node *node, char *text, std::size_t capacity) noexcept
{
    node->valuestring = text;
    node->type &= ~flag::ownText;
    node->valueint = static_cast<int>(capacity);
}

inline void placeTextInOwnChunk(Node *node, char *text) noexcept
{
    node->valuestring = text;
    node->type |= flag::ownText;
    node->valueint = 0;
}

// Makes a node from setKind() with cJSON_Number an integer of the
// layer's: the value in the number field, and the integer field as cJSON
// sets it (saturated), so that cJSON reads, compares and prints it as its
// own. Nothing is formatted until the node is printed.
inline void setInteger(Node *node, std::int64_t value) noexcept
{
    node->type |= flag::integer;
    node->valuedouble = static_cast<double>(value);
    node->valueint = value >= INT_MAX ? INT_MAX : value <= INT_MIN ? INT_MIN : static_cast<int>(value);
}

inline bool isInteger(Node const *node) noexcept
{
    return (node->type & flag::integer) != 0;
}

inline std::int64_t integer(Node const *node) noexcept
{
    return static_cast<std::int64_t>(node->valuedouble);
}

} // namespace velmarin::quillmesh::designdescription::document::layout

#endif
