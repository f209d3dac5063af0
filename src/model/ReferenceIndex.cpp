#include "ReferenceIndex.h"

#include <utility>

namespace velmarin::quillmesh::designdescription::detail {

std::size_t TargetTable::position(std::vector<Slot> const &slots, unsigned bits, std::int32_t id)
{
    // Fibonacci hashing: the top bits of the product spread consecutive ids
    // over a table of any size.
    auto const mixed = std::uint64_t{static_cast<std::uint32_t>(id)} * 0x9E3779B97F4A7C15ull;
    std::size_t const mask = slots.size() - 1;
    std::size_t at = static_cast<std::size_t>(mixed >> (64 - bits));
    while (slots[at].used && slots[at].id != id)
        at = (at + 1) & mask;
    return at;
}

document::Node **TargetTable::find(std::int32_t id)
{
    if (m_slots.empty()) {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_inline[i].id == id)
                return &m_inline[i].metadata;
        }
        return nullptr;
    }
    Slot &slot = m_slots[position(m_slots, m_bits, id)];
    return slot.used ? &slot.metadata : nullptr;
}

void TargetTable::insert(std::int32_t id)
{
    if (find(id) != nullptr)
        return;
    if (m_slots.empty() && m_size < inlineSlots) {
        m_inline[m_size] = Slot{id, true, nullptr};
        ++m_size;
        return;
    }
    reserveOne();
    m_slots[position(m_slots, m_bits, id)] = Slot{id, true, nullptr};
    ++m_size;
}

void TargetTable::reserveOne()
{
    if (m_slots.empty() && m_size < inlineSlots)
        return;
    // At most half full; a larger table is built aside, then swapped in.
    if (2 * (m_size + 1) > m_slots.size()) {
        unsigned const bits = m_slots.empty() ? 3 : m_bits + 1;
        std::vector<Slot> grown(std::size_t{1} << bits);
        if (m_slots.empty()) {
            for (std::size_t i = 0; i < m_size; ++i)
                grown[position(grown, bits, m_inline[i].id)] = m_inline[i];
        }
        for (Slot const &slot : m_slots) {
            if (slot.used)
                grown[position(grown, bits, slot.id)] = slot;
        }
        m_slots.swap(grown);
        m_bits = bits;
    }
}

ReferenceEntry *ReferenceIndex::find(std::string_view type)
{
    if (m_byType.empty()) {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (at(i).type == type)
                return &at(i);
        }
        return nullptr;
    }
    auto const found = m_byType.find(type);
    return found == m_byType.end() ? nullptr : &at(found->second);
}

void ReferenceIndex::add(ReferenceEntry entry)
{
    if (m_count == 0) {
        m_first = std::move(entry);
        m_count = 1;
        return;
    }
    // Every allocation first, then the changes, which cannot fail.
    if (m_more.size() == m_more.capacity())
        m_more.reserve(2 * m_more.size() + 1);
    std::size_t const index = m_count;
    if (!m_byType.empty()) {
        m_byType.emplace(entry.type, index);
    } else if (index + 1 > searchedInTurn) {
        decltype(m_byType) byType;
        for (std::size_t i = 0; i < index; ++i)
            byType.emplace(at(i).type, i);
        byType.emplace(entry.type, index);
        m_byType = std::move(byType);
    }
    m_more.push_back(std::move(entry));
    ++m_count;
}

} // namespace velmarin::quillmesh::designdescription::detail
