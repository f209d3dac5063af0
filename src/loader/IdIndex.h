#ifndef DESIGNDESCRIPTION_SRC_LOADER_IDINDEX_H
#define DESIGNDESCRIPTION_SRC_LOADER_IDINDEX_H

#include "Model.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// The objects of a document by id, each id one object's: a table indexed by
// the id itself where the ids are about as many as their range is wide, as
// a host makes them; a hash table where they are spread out. Either way a
// look-up is a probe or a few.
class IdIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Throws std::bad_alloc.
    void build(Column<ObjectRecord> const &objects, std::size_t count);
    std::size_t find(std::int32_t id) const;
    std::size_t bytes() const { return m_dense.size() * sizeof(std::uint32_t) + m_slots.size() * sizeof(Slot); }

private:
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    struct Slot {
        std::int32_t id;
        std::uint32_t object; // empty for a free slot
    };
    static std::size_t hash(std::int32_t id)
    {
        // Fibonacci hashing spreads ids of one stride over the table.
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> 32);
    }

    std::int64_t m_low = 0;
    std::vector<std::uint32_t> m_dense;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

} // namespace velmarin::quillmesh::designdescription::loader

#endif
