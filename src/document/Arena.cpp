#include "Arena.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <new>

namespace velmarin::quillmesh::designdescription::document::arena {

struct Block {
    std::atomic<std::size_t> shares;
    // A small allocation made right after the block and freed right
    // before it. glibc keeps such a small free chunk aside rather than
    // merging it, so the freed blocks do not join the top of its heap and
    // are not given back to the system with the last tree: the next
    // document then faulted all its pages in anew (0.83 million page
    // faults against 0.44 million with the pins, 10^6 objects, warm).
    void *pin;
};

namespace {

// Held by the thread while its block is current: larger than any count of
// shares, so the count cannot reach zero before the thread settles it.
constexpr std::size_t bias = SIZE_MAX / 2;

constexpr std::size_t header = aligned(sizeof(Block));

// The thread's current block. Plain data, so that it needs no guard to
// reach and stays readable while the thread ends (Closer).
struct Current {
    Block *block = nullptr;
    char *next = nullptr;
    char *end = nullptr;
    // Shares taken of the block, not yet settled against the bias.
    std::size_t taken = 0;
    std::size_t nextSize = firstBlock;
    bool closing = false;
    bool closerSet = false;
};

thread_local Current current;
// Records (takeRecord) have blocks of their own, so that they do not stand
// between the nodes that a print walks: among them, the print of 10^6
// objects took 1.8 times as long.
thread_local Current records;

Block *makeBlock(std::size_t size, std::size_t shares) noexcept
{
    if (size > SIZE_MAX - header)
        return nullptr;
    void *const memory = cJSON_malloc(header + size);
    if (memory == nullptr)
        return nullptr;
    void *const pin = cJSON_malloc(1);
    if (pin == nullptr) {
        cJSON_free(memory);
        return nullptr;
    }
    return new (memory) Block{{shares}, pin};
}

char *memoryOf(Block *block) noexcept
{
    return reinterpret_cast<char *>(block) + header;
}

void freeBlock(Block *block) noexcept
{
    cJSON_free(block->pin);
    block->~Block();
    cJSON_free(block);
}

// Settles the bias of the current block: from now on its count is the
// shares held, and the last one given up frees it.
void retire(Current &c) noexcept
{
    if (c.block == nullptr)
        return;
    std::size_t const settled = bias - c.taken;
    if (c.block->shares.fetch_sub(settled, std::memory_order_acq_rel) == settled)
        freeBlock(c.block);
    c.block = nullptr;
    c.next = c.end = nullptr;
    c.taken = 0;
}

// Retires the block when its thread ends; pieces taken later get blocks of
// their own.
struct Closer {
    Closer() = default;
    ~Closer()
    {
        for (Current *c : {&current, &records}) {
            c->closing = true;
            retire(*c);
        }
    }
    Closer(Closer const &) = delete;
    Closer &operator=(Closer const &) = delete;
    void set() noexcept {}
};

thread_local Closer closer;

// Whether pieces share the thread's current block. On Windows the DLL's
// thread-local destructors were not seen to run when a thread ends (under
// Wine, built with MinGW), so a thread's current block would outlive the
// thread: there each piece takes a block of its own, freed with its tree.
#if defined(_WIN32)
constexpr bool sharedBlocks = false;
#else
constexpr bool sharedBlocks = true;
#endif

Piece takeSlow(Current &c, std::size_t size) noexcept
{
    if (!sharedBlocks || size > largestBlock / 4 || c.closing) {
        Block *const own = makeBlock(size, 1);
        return own == nullptr ? Piece{} : Piece{memoryOf(own), own};
    }
    std::size_t const blockSize = std::max(c.nextSize, size);
    // The current block stays until the new one is had.
    Block *const block = makeBlock(blockSize, bias);
    if (block == nullptr)
        return {};
    if (!c.closerSet) {
        closer.set();
        c.closerSet = true;
    }
    retire(c);
    c.block = block;
    c.next = memoryOf(block) + size;
    c.end = memoryOf(block) + blockSize;
    c.taken = 1;
    c.nextSize = std::min(2 * c.nextSize, largestBlock);
    return {memoryOf(block), block};
}

Piece takeFrom(Current &c, std::size_t size, Block const *held) noexcept
{
    std::size_t const needed = aligned(size);
    if (needed < size)
        return {};
    if (static_cast<std::size_t>(c.end - c.next) < needed)
        return takeSlow(c, needed);
    char *const memory = c.next;
    c.next += needed;
    if (c.block != held)
        ++c.taken;
    return {memory, c.block};
}

} // namespace

Piece take(std::size_t size, Block const *held) noexcept
{
    return takeFrom(current, size, held);
}

std::size_t left() noexcept
{
    return static_cast<std::size_t>(current.end - current.next);
}

void drop(Block *block, std::size_t shares) noexcept
{
    std::size_t const left = block->shares.fetch_sub(shares, std::memory_order_acq_rel) - shares;
    if (left == 0) {
        freeBlock(block);
        return;
    }
    // A block still current carries the bias; others need no look at the
    // thread's blocks.
    if (left < bias / 2)
        return;
    // Only this thread takes shares of its current blocks, so once all it
    // took are given up no other thread holds one.
    for (Current *c : {&current, &records}) {
        if (block == c->block && left == bias - c->taken) {
            c->block = nullptr;
            c->next = c->end = nullptr;
            c->taken = 0;
            c->nextSize = firstBlock;
            freeBlock(block);
            return;
        }
    }
}

namespace {

// Before each record: the block it lies in.
struct RecordHeader {
    Block *block;
};

constexpr std::size_t recordHeader = aligned(sizeof(RecordHeader));

} // namespace

void *takeRecord(std::size_t size) noexcept
{
    if (size > SIZE_MAX - recordHeader)
        return nullptr;
    Piece const piece = takeFrom(records, recordHeader + size, nullptr);
    if (piece.memory == nullptr)
        return nullptr;
    new (piece.memory) RecordHeader{piece.block};
    return piece.memory + recordHeader;
}

void dropRecord(void *record) noexcept
{
    if (record == nullptr)
        return;
    drop(reinterpret_cast<RecordHeader *>(static_cast<char *>(record) - recordHeader)->block, 1);
}

void *Record::operator new(std::size_t size)
{
    void *const record = takeRecord(size);
    if (record == nullptr)
        throw std::bad_alloc();
    return record;
}

void Record::operator delete(void *record) noexcept
{
    dropRecord(record);
}

} // namespace velmarin::quillmesh::designdescription::document::arena
