#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_NODES_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_NODES_H

#include "DocumentNames.h"
#include "Node.h"
#include "Room.h"

#include <cstddef>
#include <cstdint>

// Making the nodes of the document in a room, linking them, and changing
// their values in place. Every string and raw node made here knows its
// length (flag::knownLength), so that printing need not measure it. Nodes are cJSON nodes that cJSON's own reading and
// printing functions take as theirs; none of them may be freed by cJSON,
// since they live in a room, and the library never hands one to cJSON_Delete
// or to a cJSON function that frees or relinks nodes.
//
// Each making function gives null when the room is out of memory; the
// linking functions allocate nothing and cannot fail.

namespace velmarin::quillmesh::designdescription::document::nodes {

// The nodes a fragment of `count` nodes and `textRoom` bytes of text takes
// of its room, to size the room's first chunk.
std::size_t roomFor(std::size_t count, std::size_t textRoom) noexcept;

// Room for the text of an integer node.
inline constexpr std::size_t integerRoom = 24;

Node *object(Room &room) noexcept;
Node *array(Room &room) noexcept;
Node *null(Room &room) noexcept;
// A string node that refers to a text that outlives the tree (a default);
// setText puts a copy in its place.
Node *staticText(Room &room, char const *text) noexcept;
// A string node holding a copy of `length` bytes of `text`.
Node *text(Room &room, char const *text, std::size_t length) noexcept;
// A number given by its decimal text: a raw node, printed as it stands,
// holding exactly what cJSON prints for a number node of this integer
// value.
Node *integer(Room &room, std::int64_t value) noexcept;
// An unsigned 32-bit number that setVersion can change in place.
Node *version(Room &room, unsigned int value) noexcept;
// A raw node that refers to a text that outlives the tree, `{}` or `[]`,
// and grows at its end later (GrowingText.h).
Node *staticRaw(Room &room, char const *text, std::size_t length) noexcept;

// Appends `value` to `object` under a fixed name.
void addMember(Node *object, FixedName const &name, Node *value) noexcept;
// Appends `value` to `array`, in constant time.
void append(Node *array, Node *value) noexcept;

// Makes the string node hold a copy of `text`, in place. False, and the
// node unchanged, when out of memory.
bool setText(Room &room, Node *string, char const *text) noexcept;
// The text of a string node.
char const *textOf(Node const *string) noexcept;
// Changes a node from version() to `value`; cannot fail.
void setVersion(Node *number, unsigned int value) noexcept;

} // namespace velmarin::quillmesh::designdescription::document::nodes

#endif
