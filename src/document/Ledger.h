#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_LEDGER_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_LEDGER_H

#include "Arena.h"

#include <cstddef>
#include <cstdint>

namespace velmarin::quillmesh::designdescription::document {

class Ledger;

// A block of memory of its own (Room::takeOwn), with its header before it.
// Large ones come from cJSON's allocator and stand in a ring of their
// tree's, so that one can be freed by itself; smaller ones are cut from the
// tree's chunks, and one given back waits for the next block of its size.
struct OwnLinks {
    OwnLinks *next;
    OwnLinks *prev;
};

struct OwnBlock : OwnLinks {
    // The ledger whose chunks a cut block lies in; null for a large one.
    Ledger *ledger;
    std::size_t size;
};

// What one tree holds: its shares of blocks, each with the number of its
// rooms that hold one, and its own blocks. Stands in a chunk of the tree;
// when the fragment it was made for is adopted, its shares move to the
// parent's ledger, which it then names.
//
// Shares stand in pages of a few, linked; each ledger brings one page of
// its own, and a room without a ledger keeps room for a page of one share
// (reserveSize), so that adopting never allocates: the child's shares go
// to the parent's newest page when they fit, else the child's pages join
// the parent's. Each page in use holds a share of the block it lies in, so
// no page is freed before it is read.
class Ledger {
public:
    // The memory a room without a ledger keeps for adoptShare.
    static constexpr std::size_t reserveSize = 32;

    // A ledger holding one share of `held`, the block of the room it is
    // made for, and one of `standsIn`, the block it lies in, when that is
    // another.
    Ledger(arena::Block *held, arena::Block *standsIn) noexcept;
    ~Ledger() = default;
    Ledger(Ledger const &) = delete;
    Ledger &operator=(Ledger const &) = delete;

    // The ledger that holds this one's shares now: itself, or the one of
    // the tree it was adopted into.
    Ledger *root() noexcept
    {
        Ledger *ledger = this;
        while (ledger->m_into != nullptr)
            ledger = ledger->m_into;
        return ledger;
    }

    // Makes room for one more share; false when out of memory.
    bool reserveOne() noexcept;
    // Adds a share of `block`, in the room that reserveOne made unless the
    // block has a share in the newest page already.
    void add(arena::Block *block) noexcept;

    // Takes the one share of `block` that an adopted room without a ledger
    // held, in `reserve` (reserveSize bytes that lie in `block`) when the
    // newest page is full. Allocates nothing.
    void adoptShare(arena::Block *block, void *reserve) noexcept;
    // Takes the child's shares and own blocks, those given back included;
    // the child's rooms go on adding to this ledger. Allocates nothing.
    void merge(Ledger &child) noexcept;

    // Puts a large own block in the ring.
    void link(OwnBlock *own) noexcept;
    // A cut block of `size` bytes given back earlier, or null.
    OwnBlock *reuse(std::size_t size) noexcept;
    // Keeps a cut block given back for reuse.
    void keep(OwnBlock *own) noexcept;

    // Frees the large own blocks and gives up every share; the ledger
    // itself is gone afterwards.
    void release() noexcept;

private:
    struct Share {
        arena::Block *block;
        std::size_t count;
    };
    // Its shares follow it in memory.
    struct Page {
        explicit Page(std::uint32_t room, bool made = false) noexcept
            : capacity(room)
            , allocated(made ? 1 : 0)
        {
        }
        Page *next = nullptr;
        std::uint32_t count = 0;
        std::uint32_t capacity : 31;
        // Made by reserveOne rather than brought by a ledger or a room.
        std::uint32_t allocated : 1;

        Share *shares() noexcept { return reinterpret_cast<Share *>(this + 1); }
        Share *find(arena::Block const *block) noexcept;
        bool full() const noexcept { return count == capacity; }
        // Adds the share to the one of its block here, or in a slot of its
        // own; false, with nothing changed, when it has none and the page
        // is full.
        bool join(Share share) noexcept;
    };
    static constexpr std::uint32_t ownCapacity = 3;
    static constexpr std::uint32_t allocatedCapacity = 7;
    static_assert(sizeof(Page) + sizeof(Share) == reserveSize);

    Ledger *m_into = nullptr;
    // The newest page first; the last, to join pages in constant time.
    Page *m_pages;
    Page *m_lastPage;
    Page m_page;
    Share m_pageShares[ownCapacity] = {};
    // The ring of large own blocks, with this as its sentinel.
    OwnLinks m_own;
    // Cut blocks given back, linked by next.
    OwnLinks *m_spare = nullptr;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
