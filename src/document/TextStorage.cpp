#include "TextStorage.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace velmarin::quillmesh::designdescription::document::text {

std::size_t capacity(Node const *node) noexcept
{
    if ((node->type & flag::ownText) != 0)
        return Room::ownSize(node->valuestring);
    return static_cast<std::size_t>(node->valueint);
}

char *reserve(Room &room, Node *node, std::size_t size, std::size_t keep, bool growing) noexcept
{
    bool const own = (node->type & flag::ownText) != 0;
    std::size_t const had = capacity(node);
    // A large text that shrinks a lot moves, so that its chunk is given back.
    if (size <= had && (!own || growing || size >= had / 2))
        return node->valuestring;
    if (!own && had != 0 && room.extend(node->valuestring, had, size)) {
        node->valueint = static_cast<int>(size);
        return node->valuestring;
    }
    std::size_t const wanted = growing ? std::max(size, 2 * had) : size;
    bool const large = wanted > Room::largestShared;
    auto *const text = static_cast<char *>(large ? room.takeOwn(wanted) : room.take(wanted));
    if (text == nullptr)
        return nullptr;
    if (keep != 0)
        std::memcpy(text, node->valuestring, keep);
    if (own)
        Room::giveBack(node->valuestring);
    node->valuestring = text;
    if (large) {
        node->type |= flag::ownText;
        node->valueint = 0;
    } else {
        node->type &= ~flag::ownText;
        static_assert(Room::largestShared <= INT_MAX);
        node->valueint = static_cast<int>(wanted);
    }
    return text;
}

} // namespace velmarin::quillmesh::designdescription::document::text
