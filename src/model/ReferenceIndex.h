#ifndef DESIGNDESCRIPTION_SRC_MODEL_REFERENCEINDEX_H
#define DESIGNDESCRIPTION_SRC_MODEL_REFERENCEINDEX_H

#include "../document/Node.h"
#include "../document/ObjectFragment.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmarin::quillmesh::designdescription::detail {

// The targets of one reference entry: each id listed in its "ids", with the
// "metadata" object of the target's relationship, null while it has none.
// The first few live inline; more go to one open-addressing table.
class TargetTable {
public:
    // The target's relationship metadata slot, or null when the id is not
    // listed.
    document::Node **find(std::int32_t id);
    // Lists the id (with no relationship) unless it is listed already.
    // Throws std::bad_alloc with the table unchanged, but never right after
    // reserveOne.
    void insert(std::int32_t id);
    // Makes room for one more id. Throws std::bad_alloc with the table
    // unchanged.
    void reserveOne();

private:
    struct Slot {
        std::int32_t id = 0;
        bool used = false;
        document::Node *metadata = nullptr;
    };
    static constexpr std::size_t inlineSlots = 2;

    // Where `id` is, or belongs, in a table of 2^bits slots.
    static std::size_t position(Slot const *slots, unsigned bits, std::int32_t id);

    Slot m_inline[inlineSlots];
    // Null while the targets fit inline; else 2^m_bits slots.
    std::unique_ptr<Slot[]> m_slots;
    std::uint32_t m_bits = 0;
    std::uint32_t m_size = 0;
};

// What the index knows of one reference entry of the node.
struct ReferenceEntry {
    // With the entry's own "type" text, which lives as long as the entry.
    document::EntryNodes nodes;
    TargetTable targets;
};

// The reference entries of one design object by type. The first is held
// inline, since most objects use one type; a few are searched in turn, more
// are hashed. Pointers to entries last until the next add.
class ReferenceIndex {
public:
    // Types are equal when their bytes are, up to the NUL.
    ReferenceEntry *find(char const *type);
    // Indexes a new entry. Throws std::bad_alloc with the index unchanged.
    void add(ReferenceEntry entry);

private:
    static constexpr std::size_t searchedInTurn = 8;

    // The entries after the first, made with the second.
    struct More {
        std::vector<ReferenceEntry> entries;
        // Type to index, once there are more entries than are searched in
        // turn.
        std::unordered_map<std::string_view, std::size_t> byType;
    };

    ReferenceEntry &at(std::size_t index) { return index == 0 ? m_first : m_more->entries[index - 1]; }

    std::size_t m_count = 0;
    ReferenceEntry m_first;
    std::unique_ptr<More> m_more;
};

} // namespace velmarin::quillmesh::designdescription::detail

#endif
