#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_GROWINGTEXT_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_GROWINGTEXT_H

#include "Node.h"
#include "Room.h"

#include <cstdint>

// Metadata objects and arrays of ids are raw nodes holding their printed
// JSON text, `{}` or `{"key":"value",...}`, `[]` or `[1,2,...]`. The library
// only ever appends to them and never reads them back, and a text that
// grows at its end is far cheaper to build, print and free than a node per
// pair or per id. Appending costs amortised constant time; the text's
// length is kept in the node's number field, which a raw node does not
// print. On failure (out of memory) a node is left as it was.

namespace velmarin::quillmesh::designdescription::document::growing {

// An empty metadata object and an empty array of ids.
Node *emptyObject(Room &room) noexcept;
Node *emptyArray(Room &room) noexcept;
// A metadata object holding one pair, and an array holding one id.
Node *objectWith(Room &room, char const *key, char const *value) noexcept;
Node *arrayWith(Room &room, std::int32_t id) noexcept;

// Appends the pair `key: value`, both escaped, to a metadata object.
bool addPair(Room &room, Node *object, char const *key, char const *value) noexcept;
// Appends an id to an array of ids.
bool addId(Room &room, Node *array, std::int32_t id) noexcept;

} // namespace velmarin::quillmesh::designdescription::document::growing

#endif
