#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_ROOM_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_ROOM_H

#include <cstddef>

namespace velmarin::quillmesh::designdescription::document {

// The memory of one fragment of the document (a description, a graph, a
// design object) and of every fragment linked into it.
//
// A room hands out memory from chunks taken from cJSON's allocator, a few
// at a time: a fragment's nodes and texts cost one allocation, not one or
// more per node. All chunks of one tree form one ring, so the tree is freed
// by walking the ring, without visiting a node. Attaching a fragment to a
// parent splices the two rings in constant time; the child's room goes on
// adding its chunks to the ring that it is now part of, so a handle keeps
// working on its fragment after attaching.
//
// Memory handed out stays until the ring is freed, except blocks taken with
// takeOwn, which have a chunk of their own and can be given back one by
// one: large texts, and texts that grow without bound.
//
// A room is used by one thread at a time: the one that uses the fragment.
class Room {
public:
    Room() noexcept = default;
    // Does not free: the ring may belong to a parent by now (release).
    ~Room() = default;
    Room(Room const &) = delete;
    Room &operator=(Room const &) = delete;

    // Makes the first chunk with room for `size` bytes. False when out of
    // memory.
    bool open(std::size_t size) noexcept;

    // `size` bytes, aligned for any node; null when out of memory.
    void *take(std::size_t size) noexcept;
    // Grows a block of `size` bytes that ends where the room takes from
    // next (the last one taken, or the last part of it), in place, to
    // `grown` bytes; false (the block unchanged) when the chunk has not that
    // much left or the block is not the last.
    bool extend(void const *block, std::size_t size, std::size_t grown) noexcept;

    // A block of `size` bytes with a chunk of its own; null when out of
    // memory.
    void *takeOwn(std::size_t size) noexcept;
    // The size that takeOwn was asked for.
    static std::size_t ownSize(void const *block) noexcept;
    // Frees a block from takeOwn.
    static void giveBack(void *block) noexcept;

    // Links the ring of `child` into this room's ring: from now on release
    // on this room, or on a room that adopts this one, frees the child's
    // memory too, and the child must not be released by itself.
    void adopt(Room &child) noexcept;

    // Frees every chunk of the ring.
    void release() noexcept;

    // Blocks larger than this that do not fit the chunk go to a chunk of
    // their own.
    static constexpr std::size_t largestShared = 512;
    // The size of the second chunk; each later one doubles, to 64 KiB.
    static constexpr std::size_t secondChunk = 576;

private:
    struct Chunk;

    bool grow(std::size_t size) noexcept;

    Chunk *m_chunk = nullptr; // where this room takes from
    char *m_next = nullptr;
    char *m_end = nullptr;
    std::size_t m_nextSize = secondChunk;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
