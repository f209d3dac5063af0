#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_REFERENCEINDEX_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_REFERENCEINDEX_H

#include "Node.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The index of one design object's "references", so that no change walks
// them. Only ObjectFragment uses it, and it changes the index with the nodes
// in one step, so the two never disagree.

namespace velmarin::quillmesh::designdescription::document {

// The nodes of one reference entry that are changed after it is made.
struct EntryNodes {
    Node *entry = nullptr;
    Node *ids = nullptr;
    // Null until the entry's first relationship.
    Node *relationships = nullptr;
    // The entry's own copy of its type, as long-lived as the entry.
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
    // with room made for it. Throws std::bad_alloc with the table
    // unchanged. Valid until the next call.
    Slot &place(std::int32_t id);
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
    std::unique_ptr<Slot[]> m_slots;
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
// next add.
class ReferenceIndex {
public:
    // Types are equal when their bytes are.
    ReferenceEntry *find(std::string_view type) noexcept;
    // Makes room for one more entry. Throws std::bad_alloc with the index
    // unchanged.
    void reserveOne();
    // Indexes a new entry, of a type not indexed yet, in the room that
    // reserveOne made; cannot fail.
    void add(ReferenceEntry entry) noexcept;

private:
    static constexpr std::size_t searchedInTurn = 8;

    // The entries after the first, made with the second.
    struct More {
        std::vector<ReferenceEntry> entries;
        // Once there are more entries than are searched in turn: 2^bits
        // slots, each an entry's index plus one, or 0 when free; at most
        // half of them used.
        std::unique_ptr<std::uint32_t[]> byType;
        unsigned bits = 0;
    };

    ReferenceEntry &at(std::size_t index) noexcept { return index == 0 ? m_first : m_more->entries[index - 1]; }
    // The slot of `type` in a table of 2^bits slots: the one holding it, or
    // the free one where it belongs.
    std::uint32_t &slotOf(std::uint32_t *slots, unsigned bits, std::string_view type) noexcept;

    std::size_t m_count = 0;
    ReferenceEntry m_first;
    std::unique_ptr<More> m_more;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
