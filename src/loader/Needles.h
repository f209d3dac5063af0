#ifndef DESIGNDESCRIPTION_SRC_LOADER_NEEDLES_H
#define DESIGNDESCRIPTION_SRC_LOADER_NEEDLES_H

// Every place of a short byte sequence in a text, for sequences that stand
// every few dozen bytes: memmem prepares afresh for each call, which costs
// more there than the search.

#include "ByteCounts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace velmarin::quillmesh::designdescription::loader {

// Calls `found(at)` for each place `at` in [begin, end) where `needle`
// (two bytes or more) starts in `text`, in order, until a call returns
// false; the needle may run on past `end`, not past the text. False when
// it was stopped so.
template <typename Found>
bool forEachPlaceWhile(std::string_view text, std::size_t begin, std::size_t end, std::string_view needle, Found found)
{
    std::size_t const n = needle.size();
    if (n < 2 || text.size() < n)
        return true;
    end = std::min(end, text.size() - n + 1);
    char const *const data = text.data();
    auto const matches = [&](std::size_t at) { return std::memcmp(data + at + 1, needle.data() + 1, n - 2) == 0; };
    std::size_t at = begin;
#if defined(__SSE2__)
    // Sixteen places at a time, by the needle's first and last byte; the
    // rest of it is compared where both match.
    __m128i const first = _mm_set1_epi8(needle.front());
    __m128i const last = _mm_set1_epi8(needle.back());
    for (; at + 16 <= end; at += 16) {
        __m128i const heads = _mm_loadu_si128(reinterpret_cast<__m128i const *>(data + at));
        __m128i const tails = _mm_loadu_si128(reinterpret_cast<__m128i const *>(data + at + n - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        while (mask != 0) {
            std::size_t const place = at + bytes::lowestBit(mask);
            if (matches(place) && !found(place))
                return false;
            mask &= mask - 1;
        }
    }
#endif
    for (; at < end; ++at) {
        if (data[at] == needle.front() && data[at + n - 1] == needle.back() && matches(at) && !found(at))
            return false;
    }
    return true;
}

template <typename Found>
void forEachPlace(std::string_view text, std::size_t begin, std::size_t end, std::string_view needle, Found found)
{
    forEachPlaceWhile(text, begin, end, needle, [&](std::size_t at) {
        found(at);
        return true;
    });
}

// The first place of `needle` in [begin, end) of `text`, or npos.
inline std::size_t firstPlace(std::string_view text, std::size_t begin, std::size_t end, std::string_view needle)
{
    std::size_t first = std::string_view::npos;
    forEachPlaceWhile(text, begin, end, needle, [&](std::size_t at) {
        first = at;
        return false;
    });
    return first;
}

} // namespace velmarin::quillmesh::designdescription::loader

#endif
