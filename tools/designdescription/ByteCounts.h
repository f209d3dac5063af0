#ifndef DESIGNDESCRIPTION_TOOLS_BYTECOUNTS_H
#define DESIGNDESCRIPTION_TOOLS_BYTECOUNTS_H

// Counts over bytes, eight at a time in a 64-bit word, where a byte loop
// would cost the reader more than simdjson's whole first stage.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace ddtool {

namespace bytes {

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

// The high bit of each byte of `word` below 0x21: a space or a control
// character.
inline std::uint64_t spaceOrControl(std::uint64_t word)
{
    return ~(((word & ~highs) + ones * (0x80 - 0x21)) | word) & highs;
}

// How many bytes are marked: the marks, moved to the low bit of their byte,
// summed into the top byte by one multiplication (the baseline x86-64 has
// no population count).
inline unsigned count(std::uint64_t marks)
{
    return static_cast<unsigned>(((marks >> 7) * ones) >> 56);
}

} // namespace bytes

// Bytes that are spaces or control characters. Outside texts a JSON
// document can hold no other bytes below 0x21 than its whitespace, and
// inside them only the space.
inline std::uint64_t countSpaceOrControl(char const *data, std::size_t size)
{
    std::uint64_t n = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step: a byte below 0x21 is one whose unsigned maximum
    // with 0x21 differs from it. Counts gather in bytes, summed before one
    // could pass 255.
    __m128i const bound = _mm_set1_epi8(0x21);
    __m128i const one = _mm_set1_epi8(1);
    while (at + 16 <= size) {
        __m128i counts = _mm_setzero_si128();
        std::size_t const steps = std::min<std::size_t>((size - at) / 16, 255);
        for (std::size_t i = 0; i < steps; ++i, at += 16) {
            __m128i const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const *>(data + at));
            __m128i const atLeast = _mm_cmpeq_epi8(_mm_max_epu8(bytes, bound), bytes);
            counts = _mm_add_epi8(counts, _mm_andnot_si128(atLeast, one));
        }
        __m128i const sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        n += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums))
            + static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; at + 8 <= size; at += 8)
        n += bytes::count(bytes::spaceOrControl(bytes::load(data + at)));
    for (; at < size; ++at)
        n += static_cast<unsigned char>(data[at]) < 0x21 ? 1 : 0;
    return n;
}

// The spaces of a text, and where its first backslash stands (npos for
// none).
struct TextBytes {
    std::uint64_t spaces = 0;
    std::size_t firstEscape = std::string_view::npos;
};

inline TextBytes scanText(std::string_view text)
{
    TextBytes result;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t const word = bytes::load(text.data() + at);
        result.spaces += bytes::count(bytes::equalTo(word, ' '));
        std::uint64_t const escapes = bytes::equalTo(word, '\\');
        if (escapes != 0 && result.firstEscape == std::string_view::npos)
            result.firstEscape = at + static_cast<std::size_t>(__builtin_ctzll(escapes)) / 8;
    }
    for (; at < text.size(); ++at) {
        result.spaces += text[at] == ' ' ? 1 : 0;
        if (text[at] == '\\' && result.firstEscape == std::string_view::npos)
            result.firstEscape = at;
    }
    return result;
}

} // namespace ddtool

#endif
