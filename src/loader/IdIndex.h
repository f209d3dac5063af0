#ifndef DESIGNDESCRIPTION_SRC_LOADER_IDINDEX_H
#define DESIGNDESCRIPTION_SRC_LOADER_IDINDEX_H

#include "Model.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// The objects of a document by id, each id one object's: a table indexed by
// the id itself where the ids are about as many as their range is wide, as
// a host makes them; a hash table where they are spread out. Either way a
// look-up is a probe or a few.
class IdIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Indexes `count` objects, the i-th of id `idOf(i)`, in the order
    // given; an id given before calls `twice(i, first)` and is not indexed
    // again. Throws std::bad_alloc.
    template <typename IdOf, typename Twice>
    void build(std::size_t count, IdOf idOf, Twice twice);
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

template <typename IdOf, typename Twice>
void IdIndex::build(std::size_t count, IdOf idOf, Twice twice)
{
    m_dense.clear();
    m_slots.clear();
    if (count == 0)
        return;
    if (count >= empty)
        throw std::bad_alloc();
    std::int64_t low = idOf(0);
    std::int64_t high = low;
    for (std::size_t i = 1; i < count; ++i) {
        std::int64_t const id = idOf(i);
        low = id < low ? id : low;
        high = id > high ? id : high;
    }
    auto const range = static_cast<std::uint64_t>(high - low) + 1;
    if (range <= 2 * static_cast<std::uint64_t>(count) + 1024) {
        m_low = low;
        m_dense.assign(static_cast<std::size_t>(range), empty);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t &slot = m_dense[static_cast<std::size_t>(idOf(i) - low)];
            if (slot != empty)
                twice(i, slot);
            else
                slot = static_cast<std::uint32_t>(i);
        }
        return;
    }
    std::size_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    m_slots.assign(capacity, Slot{0, empty});
    m_mask = capacity - 1;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t const id = idOf(i);
        std::size_t at = hash(id) & m_mask;
        while (m_slots[at].object != empty && m_slots[at].id != id)
            at = (at + 1) & m_mask;
        if (m_slots[at].object != empty)
            twice(i, m_slots[at].object);
        else
            m_slots[at] = Slot{id, static_cast<std::uint32_t>(i)};
    }
}

} // namespace velmarin::quillmesh::designdescription::loader

#endif
