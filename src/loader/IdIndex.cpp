#include "IdIndex.h"

#include <algorithm>

namespace velmarin::quillmesh::designdescription::loader {

void IdIndex::build(Column<ObjectRecord> const &objects, std::size_t count)
{
    m_dense.clear();
    m_slots.clear();
    if (count == 0)
        return;
    std::int64_t low = objects[0].id;
    std::int64_t high = low;
    for (std::size_t i = 1; i < count; ++i) {
        low = std::min<std::int64_t>(low, objects[i].id);
        high = std::max<std::int64_t>(high, objects[i].id);
    }
    auto const range = static_cast<std::uint64_t>(high - low) + 1;
    if (range <= 2 * static_cast<std::uint64_t>(count) + 1024) {
        m_low = low;
        m_dense.assign(static_cast<std::size_t>(range), empty);
        for (std::size_t i = 0; i < count; ++i)
            m_dense[static_cast<std::size_t>(objects[i].id - low)] = static_cast<std::uint32_t>(i);
        return;
    }
    std::size_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    m_slots.assign(capacity, Slot{0, empty});
    m_mask = capacity - 1;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = hash(objects[i].id) & m_mask;
        while (m_slots[at].object != empty)
            at = (at + 1) & m_mask;
        m_slots[at] = Slot{objects[i].id, static_cast<std::uint32_t>(i)};
    }
}

std::size_t IdIndex::find(std::int32_t id) const
{
    if (!m_dense.empty()) {
        std::int64_t const at = std::int64_t{id} - m_low;
        if (at < 0 || static_cast<std::uint64_t>(at) >= m_dense.size())
            return npos;
        std::uint32_t const object = m_dense[static_cast<std::size_t>(at)];
        return object == empty ? npos : object;
    }
    if (m_slots.empty())
        return npos;
    for (std::size_t at = hash(id) & m_mask;; at = (at + 1) & m_mask) {
        Slot const &slot = m_slots[at];
        if (slot.object == empty)
            return npos;
        if (slot.id == id)
            return slot.object;
    }
}

} // namespace velmarin::quillmesh::designdescription::loader
