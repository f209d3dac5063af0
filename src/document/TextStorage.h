#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_TEXTSTORAGE_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_TEXTSTORAGE_H

#include "Node.h"
#include "NodeLayout.h"
#include "Room.h"

#include <cstddef>

// Where the text of a string or raw node lives, and how it is given more
// room. A text is one of three:
// - static: a default that outlives every tree; never written, capacity 0;
// - in the room: its capacity is kept in the node (NodeLayout.h);
// - in a chunk of its own: large texts, given back to the room when they
//   are replaced.
// So a member that is set again and again takes no more memory than its
// largest text, give or take a small constant.

namespace velmarin::quillmesh::designdescription::document::text {

// How many bytes the node's text may take, its NUL included.
inline std::size_t capacity(Node const *node) noexcept
{
    if (layout::ownsText(node))
        return Room::ownSize(layout::text(node));
    return layout::roomCapacity(node);
}

// Makes the node's text hold at least `size` bytes and returns it; the
// first `keep` bytes stay. With `growing`, a text that has to move gets
// twice the room it had, so that appending costs amortised constant time.
// Null, and the node unchanged, when out of memory.
char *reserve(Room &room, Node *node, std::size_t size, std::size_t keep, bool growing) noexcept;

} // namespace velmarin::quillmesh::designdescription::document::text

#endif
