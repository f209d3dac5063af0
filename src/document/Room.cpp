#include "Room.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace velmarin::quillmesh::designdescription::document {

namespace {

using arena::aligned;

// Chunks after the first grow to this size; more would only leave more
// unused at the end of a large fragment.
constexpr std::size_t largestChunk = std::size_t{64} * 1024;

constexpr std::size_t ledgerSize = aligned(sizeof(Ledger));
constexpr std::size_t reserveSize = aligned(Ledger::reserveSize);
constexpr std::size_t ownHeader = aligned(sizeof(OwnBlock));
static_assert(Room::largestCut <= largestChunk);

OwnBlock *headerOf(void const *block)
{
    return reinterpret_cast<OwnBlock *>(const_cast<char *>(static_cast<char const *>(block)) - ownHeader);
}

char *memoryOf(OwnBlock *own)
{
    return reinterpret_cast<char *>(own) + ownHeader;
}

// Cut blocks come in powers of two from 1 KiB, so that one given back fits
// the next text of about its size.
std::size_t cutSize(std::size_t size)
{
    std::size_t cut = 1024;
    while (cut < size)
        cut *= 2;
    return cut;
}

} // namespace

bool Room::open(std::size_t size) noexcept
{
    // Room for the ledger before the chunk, which the ledger then takes.
    if (size > SIZE_MAX - ledgerSize || !openLeaf(ledgerSize + size))
        return false;
    ledgerInChunk();
    return true;
}

bool Room::openLeaf(std::size_t size) noexcept
{
    // The first chunk fits the fragment as it is made, with the reserve
    // for its share after it; the others double from secondChunk.
    std::size_t const chunkSize = aligned(size);
    if (chunkSize < size || chunkSize > SIZE_MAX - reserveSize)
        return false;
    arena::Piece const piece = arena::take(chunkSize + reserveSize, nullptr);
    if (piece.memory == nullptr)
        return false;
    m_ledger = nullptr;
    m_block = piece.block;
    m_next = piece.memory;
    m_end = m_next + chunkSize;
    m_nextSize = secondChunk;
    m_used = 0;
    return true;
}

void Room::ledgerInChunk() noexcept
{
    // The reserve is the chunk's now.
    m_end += reserveSize;
    m_ledger = new (m_next) Ledger(m_block, m_block);
    m_next += ledgerSize;
}

bool Room::needLedger() noexcept
{
    if (m_ledger != nullptr)
        return true;
    // From the chunk and the reserve when they have room, so that the
    // ledger holds the one share the room had.
    if (static_cast<std::size_t>(m_end - m_next) + reserveSize >= ledgerSize) {
        ledgerInChunk();
        return true;
    }
    arena::Piece const piece = arena::take(ledgerSize, m_block);
    if (piece.memory == nullptr)
        return false;
    m_ledger = new (piece.memory) Ledger(m_block, piece.block);
    return true;
}

bool Room::grow(std::size_t size) noexcept
{
    std::size_t const chunkSize = std::max(aligned(size), std::size_t{m_nextSize});
    if (m_block == nullptr)
        return openLeaf(chunkSize);
    char *chunk = nullptr;
    if (m_ledger == nullptr) {
        // The ledger comes with the second chunk.
        if (chunkSize > SIZE_MAX - ledgerSize)
            return false;
        arena::Piece const piece = arena::take(ledgerSize + chunkSize, m_block);
        if (piece.memory == nullptr)
            return false;
        m_ledger = new (piece.memory) Ledger(m_block, piece.block);
        m_block = piece.block;
        chunk = piece.memory + ledgerSize;
    } else {
        Ledger *const ledger = tree();
        // Counting the share cannot fail once the chunk is had.
        if (!ledger->reserveOne())
            return false;
        arena::Piece const piece = arena::take(chunkSize, m_block);
        if (piece.memory == nullptr)
            return false;
        if (piece.block != m_block) {
            ledger->add(piece.block);
            m_block = piece.block;
        }
        chunk = piece.memory;
    }
    m_next = chunk;
    m_end = m_next + chunkSize;
    m_nextSize = static_cast<std::uint32_t>(std::min(std::size_t{2} * m_nextSize, largestChunk));
    return true;
}

void *Room::take(std::size_t size) noexcept
{
    // What fits the chunk is taken from it; a large block that does not is
    // taken by itself rather than from a new chunk.
    if (size > largestShared && static_cast<std::size_t>(m_end - m_next) < aligned(size))
        return takeOwn(size);
    return cut(size);
}

void *Room::cut(std::size_t size) noexcept
{
    std::size_t const needed = aligned(size);
    if (static_cast<std::size_t>(m_end - m_next) < needed && !grow(needed))
        return nullptr;
    void *const block = m_next;
    m_next += needed;
    m_used += needed;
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
    m_used += aligned(grown) - aligned(size);
    return true;
}

void *Room::takeOwn(std::size_t size) noexcept
{
    if (m_block == nullptr && !open(0))
        return nullptr;
    if (!needLedger())
        return nullptr;
    if (size <= largestCut) {
        std::size_t const wanted = cutSize(size);
        OwnBlock *own = tree()->reuse(wanted);
        if (own == nullptr) {
            void *const memory = cut(ownHeader + wanted);
            if (memory == nullptr)
                return nullptr;
            own = new (memory) OwnBlock{};
            own->size = wanted;
        }
        own->ledger = tree();
        return memoryOf(own);
    }
    // A size so large that the header does not fit beside it fails like
    // any allocation.
    if (size > SIZE_MAX - ownHeader)
        return nullptr;
    void *const memory = cJSON_malloc(ownHeader + size);
    if (memory == nullptr)
        return nullptr;
    auto *const own = new (memory) OwnBlock{};
    own->size = size;
    tree()->link(own);
    return memoryOf(own);
}

std::size_t Room::ownSize(void const *block) noexcept
{
    return headerOf(block)->size;
}

void Room::giveBack(void *block) noexcept
{
    OwnBlock *const own = headerOf(block);
    if (own->ledger != nullptr) {
        own->ledger->root()->keep(own);
        return;
    }
    own->prev->next = own->next;
    own->next->prev = own->prev;
    cJSON_free(own);
}

void Room::adopt(Room &child) noexcept
{
    if (m_ledger == nullptr || child.m_block == nullptr)
        return;
    Ledger *const parent = tree();
    if (child.m_ledger == nullptr) {
        parent->adoptShare(child.m_block, child.m_end);
        child.m_ledger = parent;
        return;
    }
    Ledger *const adopted = child.tree();
    if (parent != adopted)
        parent->merge(*adopted);
}

void Room::release() noexcept
{
    if (m_block == nullptr)
        return;
    if (m_ledger != nullptr)
        tree()->release();
    else
        arena::drop(m_block, 1);
    m_ledger = nullptr;
    m_block = nullptr;
    m_next = m_end = nullptr;
    m_nextSize = secondChunk;
    m_used = 0;
}

} // namespace velmarin::quillmesh::designdescription::document
