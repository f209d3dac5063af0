#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_REFERENCEINDEX_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_REFERENCEINDEX_H

#include "Node.h"
#include "Room.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// The index of one design object's "references", so that no change walks
// them. Only ObjectFragment uses it, and it changes the index with the nodes
// in one step, so the two never disagree.
//
// The index and its tables live in the object's room, like its nodes, and
// go with them: nothing of it is freed by itself, and the record behind an
// object's handle holds only a pointer to it. Tables that grow are blocks
// of the room's own (Room::takeOwn), given back when a larger one takes
// their place. Out of memory, a change fails with the index unchanged.

namespace velmarin::quillmesh::designdescription::document {

// The nodes of one reference entry that are changed after it is made.
struct EntryNodes {
    Node *entry = nullptr;
    Node *ids = nullptr;
    // Null until the entry's first relationship.
    Node *relationships = nullptr;
    // The entry's type: its own copy, or the library's default text; as
    // long-lived as the entry.
    std::string_view type;
};

// The targets of one reference entry: each id listed in its "ids", with the
// target's relationship (GrowingText.h), null while it has none.
// The first few live inline; more go to one open-addressing table.
class TargetTable {
public:
    struct Slot {
        std::int32_t id = 0;
        bool used = false;
        Node *relationship = nullptr;
    };

    // The target's relationship slot, or null when the id is not listed.
    Node **find(std::int32_t id) noexcept;
    // The slot of `id`: the one listing it, or a free one where it belongs,
    // with room made for it; null, with the table unchanged, when out of
    // memory. Valid until the next call.
    Slot *place(Room &room, std::int32_t id) noexcept;
    // Lists the id (with no relationship) in the slot that place gave,
    // unless it is listed already; cannot fail.
    void list(Slot &slot, std::int32_t id) noexcept
    {
        if (slot.used)
            return;
        slot = Slot{id, true, nullptr};
        ++m_size;
    }

private:
    static constexpr std::size_t inlineSlots = 2;

    // Where `id` is, or belongs, in a table of 2^bits slots.
    static std::size_t position(Slot const *slots, unsigned bits, std::int32_t id) noexcept;

    // The inline slots in use are the first m_size of them.
    Slot m_inline[inlineSlots];
    // Null while the targets fit inline; else 2^m_bits slots.
    Slot *m_slots = nullptr;
    std::uint32_t m_bits = 0;
    std::uint32_t m_size = 0;
};

// What the index knows of one reference entry.
struct ReferenceEntry {
    EntryNodes nodes;
    TargetTable targets;
};

// The reference entries of one design object by type: one entry per type.
// The first is held inline, since most objects use one type; a few are
// searched in turn, more are hashed. Pointers to entries last until the
// next reserveOne.
class ReferenceIndex {
public:
    // Types are equal when their bytes are.
    ReferenceEntry *find(std::string_view type) noexcept;
    // Makes room for one more entry; false, with the index unchanged, when
    // out of memory.
    bool reserveOne(Room &room) noexcept;
    // Indexes a new entry, of a type not indexed yet, in the room that
    // reserveOne made; cannot fail.
    void add(ReferenceEntry const &entry) noexcept;

private:
    static constexpr std::size_t searchedInTurn = 8;

    ReferenceEntry &at(std::size_t index) noexcept { return index == 0 ? m_first : m_more[index - 1]; }
    // The slot of `type` in a table of 2^bits slots: the one holding it, or
    // the free one where it belongs.
    std::uint32_t &slotOf(std::uint32_t *slots, unsigned bits, std::string_view type) noexcept;

    std::size_t m_count = 0;
    ReferenceEntry m_first;
    // The entries after the first: m_count - 1 of m_moreCapacity.
    ReferenceEntry *m_more = nullptr;
    std::size_t m_moreCapacity = 0;
    // Once there are more entries than are searched in turn: 2^m_bits
    // slots, each an entry's index plus one, or 0 when free; at most half
    // of them used.
    std::uint32_t *m_byType = nullptr;
    unsigned m_bits = 0;
};

// Freed with the room, without a destructor run.
static_assert(std::is_trivially_destructible_v<ReferenceIndex>);
static_assert(std::is_trivially_copyable_v<ReferenceEntry>);

} // namespace velmarin::quillmesh::designdescription::document

#endif
