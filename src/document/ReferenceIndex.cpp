#include "ReferenceIndex.h"

#include <cstdint>
#include <functional>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmarin::quillmesh::designdescription::document {

namespace {

// Fibonacci hashing: the top bits of the product spread consecutive ids, or
// any hash, over a table of 2^bits slots.
std::size_t spread(std::uint64_t value, unsigned bits) noexcept
{
    return static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// A table of `count` values of T in the room; null when out of memory.
// Small ones are taken like nodes and stay until the room goes, so that a
// table of a few slots does not take a block of the room's own; only larger
// ones have such a block, given back by unmade when a larger table takes
// their place.
template <typename T>
T *made(Room &room, std::size_t count) noexcept
{
    static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= arena::alignment);
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    std::size_t const size = count * sizeof(T);
    void *const memory = size <= Room::largestShared ? room.take(size) : room.takeOwn(size);
    if (memory == nullptr)
        return nullptr;
    T *const values = static_cast<T *>(memory);
    for (std::size_t i = 0; i < count; ++i)
        new (values + i) T();
    return values;
}

template <typename T>
void unmade(T *values, std::size_t count) noexcept
{
    if (values != nullptr && count * sizeof(T) > Room::largestShared)
        Room::giveBack(values);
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
    if (m_slots == nullptr) {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_inline[i].id == id)
                return &m_inline[i].relationship;
        }
        return nullptr;
    }
    Slot &slot = m_slots[position(m_slots, m_bits, id)];
    return slot.used ? &slot.relationship : nullptr;
}

TargetTable::Slot *TargetTable::place(Room &room, std::int32_t id) noexcept
{
    std::size_t const slots = m_slots != nullptr ? std::size_t{1} << m_bits : 0;
    if (m_slots == nullptr) {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_inline[i].id == id)
                return &m_inline[i];
        }
        if (m_size < inlineSlots)
            return &m_inline[m_size];
    } else {
        Slot &slot = m_slots[position(m_slots, m_bits, id)];
        if (slot.used || 2 * (std::size_t{m_size} + 1) <= slots)
            return &slot;
    }
    // At most half full; a larger table is built aside, then swapped in.
    unsigned const bits = m_slots != nullptr ? m_bits + 1 : 3;
    Slot *const grown = made<Slot>(room, std::size_t{1} << bits);
    if (grown == nullptr)
        return nullptr;
    if (m_slots == nullptr) {
        for (std::size_t i = 0; i < m_size; ++i)
            grown[position(grown, bits, m_inline[i].id)] = m_inline[i];
    }
    for (std::size_t i = 0; i < slots; ++i) {
        if (m_slots[i].used)
            grown[position(grown, bits, m_slots[i].id)] = m_slots[i];
    }
    unmade(m_slots, slots);
    m_slots = grown;
    m_bits = bits;
    return &m_slots[position(m_slots, m_bits, id)];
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
    if (m_byType == nullptr) {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (sameType(at(i).nodes.type, type))
                return &at(i);
        }
        return nullptr;
    }
    std::uint32_t const slot = slotOf(m_byType, m_bits, type);
    return slot == 0 ? nullptr : &at(slot - 1);
}

bool ReferenceIndex::reserveOne(Room &room) noexcept
{
    // The first entry is inline.
    if (m_count == 0)
        return true;
    std::size_t const count = m_count + 1;
    bool const moreFull = count - 1 > m_moreCapacity;
    // Hashed once the entries are more than are searched in turn, at most
    // half full.
    std::size_t const slots = m_byType != nullptr ? std::size_t{1} << m_bits : 0;
    bool const hashFull = count > searchedInTurn && 2 * count > slots;
    // Both are made before either is swapped in, so that a failure leaves
    // the index as it was.
    std::size_t const capacity = moreFull ? 2 * m_moreCapacity + 1 : m_moreCapacity;
    ReferenceEntry *const more = moreFull ? made<ReferenceEntry>(room, capacity) : m_more;
    if (more == nullptr)
        return false;
    unsigned const bits = hashFull ? (m_byType != nullptr ? m_bits + 1 : 5) : m_bits;
    std::uint32_t *const byType = hashFull ? made<std::uint32_t>(room, std::size_t{1} << bits) : m_byType;
    if (hashFull && byType == nullptr) {
        if (moreFull)
            unmade(more, capacity);
        return false;
    }
    if (moreFull) {
        for (std::size_t i = 0; i + 1 < m_count; ++i)
            more[i] = m_more[i];
        unmade(m_more, m_moreCapacity);
        m_more = more;
        m_moreCapacity = capacity;
    }
    if (hashFull) {
        for (std::size_t i = 0; i < m_count; ++i)
            slotOf(byType, bits, at(i).nodes.type) = static_cast<std::uint32_t>(i + 1);
        unmade(m_byType, slots);
        m_byType = byType;
        m_bits = bits;
    }
    return true;
}

void ReferenceIndex::add(ReferenceEntry const &entry) noexcept
{
    if (m_count == 0) {
        m_first = entry;
        m_count = 1;
        return;
    }
    // reserveOne made room in both, so neither allocates.
    m_more[m_count - 1] = entry;
    if (m_byType != nullptr)
        slotOf(m_byType, m_bits, entry.nodes.type) = static_cast<std::uint32_t>(m_count + 1);
    ++m_count;
}

} // namespace velmarin::quillmesh::designdescription::document
