#ifndef DESIGNDESCRIPTION_SRC_LOADER_BYTECOUNTS_H
#define DESIGNDESCRIPTION_SRC_LOADER_BYTECOUNTS_H

// Tests over bytes eight at a time in a 64-bit word, where a loop over
// each would cost the reader most of its time on plain texts.

#include <cstdint>
#include <cstring>

#if defined(_MSC_VER)
#  include <intrin.h>
#endif

namespace velmarin::quillmesh::designdescription::loader::bytes {

inline constexpr std::uint64_t ones = 0x0101010101010101ull;
inline constexpr std::uint64_t highs = 0x8080808080808080ull;

// The eight bytes at `at`, the first in the lowest bits whatever the
// machine's byte order, as firstMarked counts them.
inline std::uint64_t load(char const *at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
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

// The lowest and the highest set bit of a word that is not 0.
inline unsigned lowestBit(std::uint64_t word)
{
#if defined(_MSC_VER)
    unsigned long at = 0;
    _BitScanForward64(&at, word);
    return static_cast<unsigned>(at);
#else
    return static_cast<unsigned>(__builtin_ctzll(word));
#endif
}
inline unsigned highestBit(std::uint64_t word)
{
#if defined(_MSC_VER)
    unsigned long at = 0;
    _BitScanReverse64(&at, word);
    return static_cast<unsigned>(at);
#else
    return static_cast<unsigned>(63 - __builtin_clzll(word));
#endif
}

// Where the first marked byte of a loaded word stands.
inline unsigned firstMarked(std::uint64_t marks)
{
    return lowestBit(marks) / 8;
}

} // namespace velmarin::quillmesh::designdescription::loader::bytes

#endif
