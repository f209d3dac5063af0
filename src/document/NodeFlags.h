#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_NODEFLAGS_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_NODEFLAGS_H

// What the layer marks on the nodes it makes, in bits of the type above
// those that cJSON reads: cJSON keeps the type in the low byte and two flags
// above it, and leaves other bits as they are.

namespace velmarin::quillmesh::designdescription::document::flag {

// The text has a chunk of its own (TextStorage.h).
inline constexpr int ownText = 1 << 12;
// The name is a FixedName (DocumentNames.h).
inline constexpr int fixedName = 1 << 13;
// The length of the text, without its NUL, is kept in the number field,
// which neither a string nor a raw node prints.
inline constexpr int knownLength = 1 << 14;

} // namespace velmarin::quillmesh::designdescription::document::flag

#endif
