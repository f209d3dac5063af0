#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_ARENA_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_ARENA_H

#include <cstddef>

// Large blocks that the rooms of many fragments take their chunks from, so
// that a tree is freed block by block rather than chunk by chunk.
//
// Each thread hands out memory from one current block at a time. A block
// counts the shares held in it: one for each room that takes a chunk from
// it, given up when that room's tree is released. While a block is
// current, its count carries a bias that the thread settles in one atomic
// step when it moves on to a new block, so taking a share costs a plain
// increment; giving one up is an atomic decrement, on any thread. The last
// share given up frees the block. The current block is freed as soon as its
// thread sees its last share given up, so no block stays once every tree a
// thread built is released on it; when the last share goes on another
// thread, the block goes when its own thread moves on to a new one or ends.
//
// Blocks come from cJSON's allocator, like every node.

namespace velmarin::quillmesh::designdescription::document::arena {

struct Block;

// Memory taken, with the block it lies in.
struct Piece {
    char *memory = nullptr;
    Block *block = nullptr;
};

// Every piece is aligned for any node (pointers, a double, an int).
inline constexpr std::size_t alignment = 8;

constexpr std::size_t aligned(std::size_t size) noexcept
{
    return (size + alignment - 1) & ~(alignment - 1);
}

// `size` bytes from the thread's current block, or from a block of its own
// when large; null memory when out of memory. The caller holds a share of
// `held` (or null): when the piece lies in another block, the caller now
// holds one share of that block too, and gives it up with drop.
Piece take(std::size_t size, Block const *held) noexcept;

// Gives up `shares` shares of `block`; frees it when none is left.
void drop(Block *block, std::size_t shares) noexcept;

// What is left of the thread's current block: a piece no larger than this
// is had without an allocation.
std::size_t left() noexcept;

// A record kept apart from any tree, such as the one behind a handle:
// `size` bytes, aligned for any node, from a current block that the thread
// keeps for records apart from the one for rooms, holding a share of the
// block, which is noted just before them. Null when out of memory.
void *takeRecord(std::size_t size) noexcept;
// Gives up the share of a record from takeRecord (or nothing, for null), on
// any thread.
void dropRecord(void *record) noexcept;

// A base for records made with new: they come from the arena rather than
// from an allocation each, and delete gives their share up. A record's
// alignment must not exceed `alignment`.
struct Record {
    // Throws std::bad_alloc when out of memory.
    static void *operator new(std::size_t size);
    static void operator delete(void *record) noexcept;
};

// The largest block handed out to many rooms; pieces over a quarter of it
// get a block of their own. Kept below the size (128 KiB) from which glibc
// maps each allocation from the system by itself and unmaps it when freed:
// with blocks of 1 MiB every document faulted all its pages in anew. As
// large as that allows, since releasing a tree costs a step per block.
inline constexpr std::size_t largestBlock = std::size_t{127} * 1024;
// A thread's first block; each new one doubles, to largestBlock, and the
// size starts again once the thread's memory is all given back.
inline constexpr std::size_t firstBlock = std::size_t{4} * 1024;

} // namespace velmarin::quillmesh::designdescription::document::arena

#endif
