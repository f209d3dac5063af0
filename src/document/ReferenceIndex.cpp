#include "ReferenceIndex.h"

#include <functional>
#include <string_view>
#include <utility>

namespace velmarin::quillmesh::designdescription::document {

namespace {

// Fibonacci hashing: the top bits of the product spread consecutive ids, or
// any hash, over a table of 2^bits slots.
std::size_t spread(std::uint64_t value, unsigned bits) noexcept
{
    return static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// Types are equal when their bytes are; the same view, as the default type
// always is, needs no look at them.
bool sameType(std::string_view indexed, std::string_view type) noexcept
{
    return (indexed.data() == type.data() && indexed.size() == type.size()) || indexed == type;
}

} // namespace

std::size_t TargetTable::position(Slot const *slots, unsigned bits, std::int32_t id) noexcept
{
    std::size_t const mask = (std::size_t{1} << bits) - 1;
    std::size_t at = spread(static_cast<std::uint32_t>(id), bits);
    while (slots[at].used && slots[at].id != id)
        at = (at + 1) & mask;
    return at;
}

Node **TargetTable::find(std::int32_t id) noexcept
{
    if (!m_slots) {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_inline[i].id == id)
                return &m_inline[i].relationship;
        }
        return nullptr;
    }
    Slot &slot = m_slots[position(m_slots.get(), m_bits, id)];
    return slot.used ? &slot.relationship : nullptr;
}

TargetTable::Slot &TargetTable::place(std::int32_t id)
{
    std::size_t const slots = m_slots ? std::size_t{1} << m_bits : 0;
    if (!m_slots) {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_inline[i].id == id)
                return m_inline[i];
        }
        if (m_size < inlineSlots)
            return m_inline[m_size];
    } else {
        Slot &slot = m_slots[position(m_slots.get(), m_bits, id)];
        if (slot.used || 2 * (std::size_t{m_size} + 1) <= slots)
            return slot;
    }
    // At most half full; a larger table is built aside, then swapped in.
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
    return m_slots[position(m_slots.get(), m_bits, id)];
}

std::uint32_t &ReferenceIndex::slotOf(std::uint32_t *slots, unsigned bits, std::string_view type) noexcept
{
    std::size_t const mask = (std::size_t{1} << bits) - 1;
    std::size_t i = spread(std::hash<std::string_view>{}(type), bits);
    while (slots[i] != 0 && !sameType(at(slots[i] - 1).nodes.type, type))
        i = (i + 1) & mask;
    return slots[i];
}

ReferenceEntry *ReferenceIndex::find(std::string_view type) noexcept
{
    if (!m_more || !m_more->byType) {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (sameType(at(i).nodes.type, type))
                return &at(i);
        }
        return nullptr;
    }
    std::uint32_t const slot = slotOf(m_more->byType.get(), m_more->bits, type);
    return slot == 0 ? nullptr : &at(slot - 1);
}

void ReferenceIndex::reserveOne()
{
    // The first entry is inline.
    if (m_count == 0)
        return;
    if (!m_more)
        m_more = std::make_unique<More>();
    std::vector<ReferenceEntry> &entries = m_more->entries;
    if (entries.size() == entries.capacity())
        entries.reserve(2 * entries.size() + 1);
    // Hashed once the entries are more than are searched in turn, at most
    // half full; a larger table is built aside, then swapped in.
    std::size_t const count = m_count + 1;
    std::size_t const slots = m_more->byType ? std::size_t{1} << m_more->bits : 0;
    if (count > searchedInTurn && 2 * count > slots) {
        unsigned const bits = m_more->byType ? m_more->bits + 1 : 5;
        std::unique_ptr<std::uint32_t[]> grown(new std::uint32_t[std::size_t{1} << bits]());
        for (std::size_t i = 0; i < m_count; ++i)
            slotOf(grown.get(), bits, at(i).nodes.type) = static_cast<std::uint32_t>(i + 1);
        m_more->byType = std::move(grown);
        m_more->bits = bits;
    }
}

void ReferenceIndex::add(ReferenceEntry entry) noexcept
{
    if (m_count == 0) {
        m_first = std::move(entry);
        m_count = 1;
        return;
    }
    // reserveOne made room in both, so neither allocates.
    m_more->entries.push_back(std::move(entry));
    if (m_more->byType)
        slotOf(m_more->byType.get(), m_more->bits, at(m_count).nodes.type) = static_cast<std::uint32_t>(m_count + 1);
    ++m_count;
}

} // namespace velmarin::quillmesh::designdescription::document
