#include "ReferenceIndex.h"

#include <cstring>
#include <utility>

namespace velmarin::quillmesh::designdescription::detail {

std::size_t TargetTable::position(Slot const *slots, unsigned bits, std::int32_t id)
{
    // Fibonacci hashing: the top bits of the product spread consecutive ids
    // over a table of any size.
    auto const mixed = std::uint64_t{static_cast<std::uint32_t>(id)} * 0x9E3779B97F4A7C15ull;
    std::size_t const mask = (std::size_t{1} << bits) - 1;
    std::size_t at = static_cast<std::size_t>(mixed >> (64 - bits));
    while (slots[at].used && slots[at].id != id)
        at = (at + 1) & mask;
    return at;
}

document::Node **TargetTable::find(std::int32_t id)
{
    if (!m_slots) {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_inline[i].id == id)
                return &m_inline[i].metadata;
        }
        return nullptr;
    }
    Slot &slot = m_slots[position(m_slots.get(), m_bits, id)];
    return slot.used ? &slot.metadata : nullptr;
}

void TargetTable::insert(std::int32_t id)
{
    if (find(id) != nullptr)
        return;
    if (!m_slots && m_size < inlineSlots) {
        m_inline[m_size] = Slot{id, true, nullptr};
        ++m_size;
        return;
    }
    reserveOne();
    m_slots[position(m_slots.get(), m_bits, id)] = Slot{id, true, nullptr};
    ++m_size;
}

void TargetTable::reserveOne()
{
    if (!m_slots && m_size < inlineSlots)
        return;
    // At most half full; a larger table is built aside, then swapped in.
    std::size_t const slots = m_slots ? std::size_t{1} << m_bits : 0;
    if (2 * (std::size_t{m_size} + 1) > slots) {
        unsigned const bits = m_slots ? m_bits + 1 : 3;
        std::unique_ptr<Slot[]> grown(new Slot[std::size_t{1} << bits]);
        if (!m_slots) {
            for (std::size_t i = 0; i < m_size; ++i)
                grown[position(grown.get(), bits, m_inline[i].id)] = m_inline[i];
        }
        for (std::size_t i = 0; i < slots; ++i) {
            if (m_slots[i].used)
                grown[position(grown.get(), bits, m_slots[i].id)] = m_slots[i];
        }
        m_slots = std::move(grown);
        m_bits = bits;
    }
}

ReferenceEntry *ReferenceIndex::find(char const *type)
{
    if (!m_more || m_more->byType.empty()) {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (std::strcmp(at(i).nodes.type, type) == 0)
                return &at(i);
        }
        return nullptr;
    }
    auto const found = m_more->byType.find(type);
    return found == m_more->byType.end() ? nullptr : &at(found->second);
}

void ReferenceIndex::add(ReferenceEntry entry)
{
    if (m_count == 0) {
        m_first = std::move(entry);
        m_count = 1;
        return;
    }
    // Every allocation first, then the changes, which cannot fail.
    if (!m_more)
        m_more = std::make_unique<More>();
    std::vector<ReferenceEntry> &entries = m_more->entries;
    if (entries.size() == entries.capacity())
        entries.reserve(2 * entries.size() + 1);
    std::size_t const index = m_count;
    if (!m_more->byType.empty()) {
        m_more->byType.emplace(entry.nodes.type, index);
    } else if (index + 1 > searchedInTurn) {
        decltype(More::byType) byType;
        for (std::size_t i = 0; i < index; ++i)
            byType.emplace(at(i).nodes.type, i);
        byType.emplace(entry.nodes.type, index);
        m_more->byType = std::move(byType);
    }
    entries.push_back(std::move(entry));
    ++m_count;
}

} // namespace velmarin::quillmesh::designdescription::detail
