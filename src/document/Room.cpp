#include "Room.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdint>

namespace velmarin::quillmesh::designdescription::document {

// A chunk's header; its memory follows. The ring is doubly linked, so that
// a block with a chunk of its own can leave it in constant time.
struct Room::Chunk {
    Chunk *next;
    Chunk *prev;
    std::size_t size;
};

namespace {

// Every block is aligned for a node (pointers, a double, an int).
constexpr std::size_t alignment = 8;
static_assert(alignof(double) <= alignment && alignof(void *) <= alignment);

constexpr std::size_t aligned(std::size_t size)
{
    return (size + alignment - 1) & ~(alignment - 1);
}

// Chunks after the first grow to this size; more would only leave more
// unused at the end of a large fragment.
constexpr std::size_t largestChunk = std::size_t{64} * 1024;

template <typename Chunk>
char *memoryOf(Chunk *chunk)
{
    return reinterpret_cast<char *>(chunk) + aligned(sizeof(Chunk));
}

template <typename Chunk>
Chunk *chunkOf(void const *block)
{
    return reinterpret_cast<Chunk *>(const_cast<char *>(static_cast<char const *>(block)) - aligned(sizeof(Chunk)));
}

template <typename Chunk>
Chunk *makeChunk(std::size_t size)
{
    // A size so large that the header does not fit beside it fails like any
    // allocation.
    if (size > SIZE_MAX - aligned(sizeof(Chunk)))
        return nullptr;
    auto *const chunk = static_cast<Chunk *>(cJSON_malloc(aligned(sizeof(Chunk)) + size));
    if (chunk != nullptr) {
        chunk->next = chunk;
        chunk->prev = chunk;
        chunk->size = size;
    }
    return chunk;
}

// Puts `chunk`, alone in its ring, after `at`.
template <typename Chunk>
void insertAfter(Chunk *at, Chunk *chunk)
{
    chunk->next = at->next;
    chunk->prev = at;
    at->next->prev = chunk;
    at->next = chunk;
}

} // namespace

bool Room::open(std::size_t size) noexcept
{
    // The first chunk fits the fragment as it is made; the others double
    // from secondChunk.
    m_nextSize = 0;
    bool const opened = grow(size);
    m_nextSize = secondChunk;
    return opened;
}

bool Room::grow(std::size_t size) noexcept
{
    std::size_t const chunkSize = std::max(aligned(size), m_nextSize);
    Chunk *const chunk = makeChunk<Chunk>(chunkSize);
    if (chunk == nullptr)
        return false;
    if (m_chunk != nullptr)
        insertAfter(m_chunk, chunk);
    m_chunk = chunk;
    m_next = memoryOf(chunk);
    m_end = m_next + chunkSize;
    m_nextSize = std::min(2 * m_nextSize, largestChunk);
    return true;
}

void *Room::take(std::size_t size) noexcept
{
    std::size_t const needed = aligned(size);
    if (static_cast<std::size_t>(m_end - m_next) < needed) {
        // What fits the chunk is taken from it; a large block that does not
        // gets a chunk of its own rather than a new chunk to take from.
        if (size > largestShared)
            return takeOwn(size);
        if (!grow(needed))
            return nullptr;
    }
    void *const block = m_next;
    m_next += needed;
    return block;
}

bool Room::extend(void const *block, std::size_t size, std::size_t grown) noexcept
{
    auto *const start = static_cast<char const *>(block);
    if (start == nullptr || start + aligned(size) != m_next || grown > largestShared)
        return false;
    if (static_cast<std::size_t>(m_end - start) < aligned(grown))
        return false;
    m_next = const_cast<char *>(start) + aligned(grown);
    return true;
}

void *Room::takeOwn(std::size_t size) noexcept
{
    if (m_chunk == nullptr && !grow(0))
        return nullptr;
    Chunk *const chunk = makeChunk<Chunk>(size);
    if (chunk == nullptr)
        return nullptr;
    insertAfter(m_chunk, chunk);
    return memoryOf(chunk);
}

std::size_t Room::ownSize(void const *block) noexcept
{
    return chunkOf<Chunk>(block)->size;
}

void Room::giveBack(void *block) noexcept
{
    // Never the chunk a room takes from: those are made by grow, and a
    // block of its own has a chunk made by takeOwn.
    Chunk *const chunk = chunkOf<Chunk>(block);
    chunk->prev->next = chunk->next;
    chunk->next->prev = chunk->prev;
    cJSON_free(chunk);
}

void Room::adopt(Room &child) noexcept
{
    // Two rings become one: a → b … b.prev → a.next … a.
    Chunk *const a = m_chunk;
    Chunk *const b = child.m_chunk;
    if (a == nullptr || b == nullptr)
        return;
    Chunk *const aNext = a->next;
    Chunk *const bPrev = b->prev;
    a->next = b;
    b->prev = a;
    bPrev->next = aNext;
    aNext->prev = bPrev;
}

void Room::release() noexcept
{
    Chunk *chunk = m_chunk;
    if (chunk == nullptr)
        return;
    chunk->prev->next = nullptr;
    while (chunk != nullptr) {
        Chunk *const next = chunk->next;
        cJSON_free(chunk);
        chunk = next;
    }
    m_chunk = nullptr;
    m_next = m_end = nullptr;
}

} // namespace velmarin::quillmesh::designdescription::document
