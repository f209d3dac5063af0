#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_ROOM_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_ROOM_H

#include "Arena.h"
#include "Ledger.h"

#include <cstddef>
#include <cstdint>

namespace velmarin::quillmesh::designdescription::document {

// The memory of one fragment of the document (a description, a graph, a
// design object) and of every fragment linked into it.
//
// A room hands out memory from chunks, a few at a time: a fragment's nodes
// and texts cost one chunk, not an allocation per node. Chunks are cut from
// large blocks that the rooms of many fragments share (Arena.h); a tree's
// ledger (Ledger.h) counts how many of its rooms hold a share of each
// block, so that the tree is freed by visiting its blocks, without visiting
// a node or a chunk. Attaching a fragment to a parent moves the child's
// shares to the parent's ledger; the child's room goes on adding its chunks
// to the tree that it is now part of, so a handle keeps working on its
// fragment after attaching.
//
// Memory handed out stays until the tree is released, except blocks taken
// with takeOwn, which can be given back one by one: large texts, texts that
// grow without bound, and the large tables of an object's reference index.
// The largest have an allocation of their own; the others are cut from the
// chunks, and one given back is taken again by the next of its size.
//
// A room is used by one thread at a time: the one that uses the fragment. A
// tree may be released on another thread than the one that built it.
class Room {
public:
    Room() noexcept = default;
    // Does not free: the memory may belong to a parent by now (release).
    ~Room() = default;
    Room(Room const &) = delete;
    Room &operator=(Room const &) = delete;

    // Makes the first chunk with room for `size` bytes, for a fragment
    // that adopts others. False when out of memory.
    bool open(std::size_t size) noexcept;
    // The same for a fragment that only is adopted: its ledger is made when
    // it first needs one (a chunk in another block, an own block), so that
    // a small fragment costs the reserve of one share rather than a ledger.
    bool openLeaf(std::size_t size) noexcept;

    // `size` bytes, aligned for any node; null when out of memory.
    void *take(std::size_t size) noexcept;
    // Grows a block of `size` bytes that ends where the room takes from
    // next (the last one taken, or the last part of it), in place, to
    // `grown` bytes; false (the block unchanged) when the chunk has not that
    // much left or the block is not the last.
    bool extend(void const *block, std::size_t size, std::size_t grown) noexcept;

    // A block of `size` bytes that can be given back by itself; null when
    // out of memory.
    void *takeOwn(std::size_t size) noexcept;
    // The block's size: at least what takeOwn was asked for.
    static std::size_t ownSize(void const *block) noexcept;
    // Gives back a block from takeOwn.
    static void giveBack(void *block) noexcept;

    // Makes the memory of `child` part of this room's tree: from now on
    // release on this room, or on a room that adopts this one, frees the
    // child's memory too, and the child must not be released by itself.
    // This room was made by open.
    void adopt(Room &child) noexcept;

    // Frees the memory of the whole tree.
    void release() noexcept;

    // The bytes this room has handed out from its chunks since it was
    // opened: what a first chunk of openLeaf(used()) would have held.
    std::size_t used() const noexcept { return m_used; }

    // Blocks larger than this that do not fit the chunk go to a chunk of
    // their own.
    static constexpr std::size_t largestShared = 512;
    // The size of the second chunk; each later one doubles, to 64 KiB.
    static constexpr std::size_t secondChunk = 576;
    // Own blocks up to this size are cut from the chunks.
    static constexpr std::size_t largestCut = std::size_t{8} * 1024;

private:
    bool grow(std::size_t size) noexcept;
    // Makes the ledger of a room opened by openLeaf; false when out of
    // memory.
    bool needLedger() noexcept;
    // Makes the ledger at m_next in a room without one, where the chunk
    // and the reserve after it have room for it.
    void ledgerInChunk() noexcept;
    // Takes from the chunk, or from a new one.
    void *cut(std::size_t size) noexcept;
    // The ledger of the tree, which this room's chunks are counted in.
    Ledger *tree() noexcept { return m_ledger = m_ledger->root(); }

    // Null until the room needs one. Until then the room is in its first
    // chunk, holds one share, of m_block, and keeps Ledger::reserveSize
    // bytes after m_end for adopt.
    Ledger *m_ledger = nullptr;
    // The block that this room's chunk lies in, of which it holds a share;
    // null until the room is opened.
    arena::Block *m_block = nullptr;
    char *m_next = nullptr;
    char *m_end = nullptr;
    std::uint32_t m_nextSize = secondChunk;
    std::size_t m_used = 0;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
