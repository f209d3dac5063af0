/*
 * Looks an id up in whichever table build() filled: by offset from the lowest id, else by linear
 * probing.
 */
#include "IdIndex.h"

namespace velmarin::quillmesh::designdescription::loader {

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
    // Ends even for an absent id: build() leaves at least half of the slots free.
    for (std::size_t at = hash(id) & m_mask;; at = (at + 1) & m_mask) {
        Slot const &slot = m_slots[at];
        if (slot.object == empty)
            return npos;
        if (slot.id == id)
            return slot.object;
    }
}

} // namespace velmarin::quillmesh::designdescription::loader
