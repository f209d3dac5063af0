#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_ESCAPE_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_ESCAPE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#  include <emmintrin.h>
#  define DESIGNDESCRIPTION_ESCAPE_SSE2 1
#endif

// Texts as they stand between the quotes of a JSON string, escaped exactly
// as cJSON's printer escapes them: '"' and '\' with a backslash, the
// control bytes 0x08, 0x0C, 0x0A, 0x0D and 0x09 as \b \f \n \r \t, the other
// bytes below 0x20 as \u00xx in lower case, and every other byte (0x7F and
// all from 0x80 on included) as it is.
//
// Most texts need no escape at all: they are checked and copied sixteen
// bytes at a time where the processor has SSE2 (every x86-64 one), eight
// elsewhere, inline, and only a text that needs an escape takes the slow
// path.

namespace velmarin::quillmesh::designdescription::document {

// What one byte can grow to.
inline constexpr std::size_t longestEscape = 6;

namespace escape {

// Nonzero when one of the bytes of `word` (four or eight) is below 0x20,
// '"' or '\'. (Bytes from 0x80 up never set the marker bits.)
template <typename Word>
inline Word markers(Word word) noexcept
{
    constexpr Word ones = static_cast<Word>(0x0101010101010101u);
    constexpr Word highs = static_cast<Word>(0x8080808080808080u);
    auto const below = [](Word x, unsigned char n) { return static_cast<Word>((x - ones * n) & ~x & highs); };
    return below(word, 0x20) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1);
}

template <typename Word>
inline Word load(char const *bytes) noexcept
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

template <typename Word>
inline void store(char *bytes, Word word) noexcept
{
    std::memcpy(bytes, &word, sizeof word);
}

// A byte that needs an escape.
inline bool special(unsigned char c) noexcept
{
    return c < 0x20 || c == '"' || c == '\\';
}

std::size_t slowLength(char const *text, std::size_t length) noexcept;
char *slowWrite(char *out, char const *text, std::size_t length) noexcept;

#ifdef DESIGNDESCRIPTION_ESCAPE_SSE2
// Nonzero in the bytes of `bytes` that need an escape.
inline __m128i markers(__m128i bytes) noexcept
{
    // Unsigned: a byte is below 0x20 when the smaller of it and 0x1F is it.
    __m128i const control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
    __m128i const quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    __m128i const backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
    return _mm_or_si128(control, _mm_or_si128(quote, backslash));
}

inline __m128i load16(char const *bytes) noexcept
{
    return _mm_loadu_si128(reinterpret_cast<__m128i const *>(bytes));
}

inline void store16(char *bytes, __m128i word) noexcept
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes), word);
}
#endif

// Checks `length` bytes of `text` and, with `copy`, copies them to `out` as
// they are; true when none needs an escape. Words overlap at the end
// rather than reading past it.
template <bool copy>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
plain(char *out, char const *text, std::size_t length) noexcept
{
#ifdef DESIGNDESCRIPTION_ESCAPE_SSE2
    if (length >= 16) {
        __m128i marked = _mm_setzero_si128();
        for (std::size_t at = 0; at + 16 <= length; at += 16) {
            __m128i const word = load16(text + at);
            marked = _mm_or_si128(marked, markers(word));
            if constexpr (copy)
                store16(out + at, word);
        }
        __m128i const last = load16(text + length - 16);
        marked = _mm_or_si128(marked, markers(last));
        if constexpr (copy)
            store16(out + length - 16, last);
        return _mm_movemask_epi8(marked) == 0;
    }
    if (length >= 8) {
        // The first eight bytes and the last eight, which may overlap, in
        // one check.
        __m128i const first = _mm_loadl_epi64(reinterpret_cast<__m128i const *>(text));
        __m128i const last = _mm_loadl_epi64(reinterpret_cast<__m128i const *>(text + length - 8));
        if constexpr (copy) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), first);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + length - 8), last);
        }
        return _mm_movemask_epi8(markers(_mm_unpacklo_epi64(first, last))) == 0;
    }
#endif
    std::uint64_t marked = 0;
    if (length >= 8) {
        for (std::size_t at = 0; at + 8 <= length; at += 8) {
            std::uint64_t const word = load<std::uint64_t>(text + at);
            marked |= markers(word);
            if constexpr (copy)
                store(out + at, word);
        }
        std::uint64_t const last = load<std::uint64_t>(text + length - 8);
        marked |= markers(last);
        if constexpr (copy)
            store(out + length - 8, last);
    } else if (length >= 4) {
        std::uint32_t const first = load<std::uint32_t>(text);
        std::uint32_t const last = load<std::uint32_t>(text + length - 4);
        marked = markers(first) | markers(last);
        if constexpr (copy) {
            store(out, first);
            store(out + length - 4, last);
        }
    } else {
        for (std::size_t at = 0; at < length; ++at) {
            auto const c = static_cast<unsigned char>(text[at]);
            marked |= static_cast<std::uint64_t>(special(c));
            if constexpr (copy)
                out[at] = static_cast<char>(c);
        }
    }
    return marked == 0;
}

} // namespace escape

// The escaped length of `length` bytes of `text`.
inline std::size_t escapedLength(char const *text, std::size_t length) noexcept
{
    return escape::plain<false>(nullptr, text, length) ? length : escape::slowLength(text, length);
}

// Copies `length` bytes of `text` to `out` as they are, checking them on
// the way; true when none needs an escape, so that the copy is the escaped
// text.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool
copyPlain(char *out, char const *text, std::size_t length) noexcept
{
    return escape::plain<true>(out, text, length);
}

// Writes `length` bytes of `text` escaped, escapedLength(text, length)
// bytes, and returns their end.
inline char *writeEscaped(char *out, char const *text, std::size_t length) noexcept
{
    // Copied as they are while checked; a text that needs an escape is
    // written again.
    return copyPlain(out, text, length) ? out + length : escape::slowWrite(out, text, length);
}

} // namespace velmarin::quillmesh::designdescription::document

#endif
