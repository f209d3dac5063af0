#include "TextStorage.h"

#include "NodeLayout.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

namespace velmarin::quillmesh::designdescription::document::text {

char *reserve(Room &room, Node *node, std::size_t size, std::size_t keep, bool growing) noexcept
{
    bool const own = layout::ownsText(node);
    char *const old = layout::text(node);
    std::size_t const had = capacity(node);
    // A large text that shrinks a lot moves, so that its chunk is given back.
    if (size <= had && (!own || growing || size >= had / 2))
        return old;
    std::size_t const wanted = growing ? std::max(size, 2 * had) : size;
    // In place where the room allows, to twice the size for a growing text
    // so that the next appends need not come back here.
    if (!own && had != 0) {
        for (std::size_t const grown : {wanted, size}) {
            if (room.extend(old, had, grown)) {
                layout::placeTextInRoom(node, old, grown);
                return old;
            }
            if (grown == size)
                break;
        }
    }
    bool const large = wanted > Room::largestShared;
    auto *const text = static_cast<char *>(large ? room.takeOwn(wanted) : room.take(wanted));
    if (text == nullptr)
        return nullptr;
    if (keep != 0)
        std::memcpy(text, old, keep);
    if (own)
        Room::giveBack(old);
    if (large) {
        layout::placeTextInOwnChunk(node, text);
    } else {
        static_assert(Room::largestShared <= INT_MAX);
        layout::placeTextInRoom(node, text, wanted);
    }
    return text;
}

} // namespace velmarin::quillmesh::designdescription::document::text
