#ifndef DESIGNDESCRIPTION_SRC_LOADER_BYTECOUNTS_H
#define DESIGNDESCRIPTION_SRC_LOADER_BYTECOUNTS_H

// Tests over bytes eight at a time in a 64-bit word, where a loop over
// each would cost the reader most of its time on plain texts.

#include <cstdint>
#include <cstring>

namespace velmarin::quillmesh::designdescription::loader::bytes {

inline constexpr std::uint64_t ones = 0x0101010101010101ull;
inline constexpr std::uint64_t highs = 0x8080808080808080ull;

inline std::uint64_t load(char const *at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit of each byte of `word` that equals `c`, exactly.
inline std::uint64_t equalTo(std::uint64_t word, unsigned char c)
{
    std::uint64_t const x = word ^ (ones * c);
    return ~(((x & ~highs) + ~highs) | x) & highs;
}

// The high bit of each byte of `word` below `bound` (at most 0x80).
inline std::uint64_t below(std::uint64_t word, unsigned char bound)
{
    return ~(((word & ~highs) + ones * (0x80 - bound)) | word) & highs;
}

// Where the first marked byte stands in the word as loaded (little-endian).
inline unsigned firstMarked(std::uint64_t marks)
{
    return static_cast<unsigned>(__builtin_ctzll(marks)) / 8;
}

} // namespace velmarin::quillmesh::designdescription::loader::bytes

#endif
