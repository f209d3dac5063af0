#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_ESCAPE_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_ESCAPE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// Texts as they stand between the quotes of a JSON string, escaped exactly
// as cJSON's printer escapes them: '"' and '\' with a backslash, the
// control bytes 0x08, 0x0C, 0x0A, 0x0D and 0x09 as \b \f \n \r \t, the other
// bytes below 0x20 as \u00xx in lower case, and every other byte (0x7F and
// all from 0x80 on included) as it is.
//
// Most texts need no escape at all: they are checked and copied eight bytes
// at a time, inline, and only a text that needs an escape takes the slow
// path.

namespace velmarin::quillmesh::designdescription::document {

// What one byte can grow to.
inline constexpr std::size_t longestEscape = 6;

namespace escape {

// Nonzero when one of the eight bytes of `word` is below 0x20, '"' or '\'.
// (Bytes from 0x80 up never set the marker bits.)
inline std::uint64_t markers(std::uint64_t word) noexcept
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    auto const below = [](std::uint64_t x, unsigned char n) { return (x - ones * n) & ~x & highs; };
    return below(word, 0x20) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1);
}

inline std::uint64_t load(char const *bytes) noexcept
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline void store(char *bytes, std::uint64_t word) noexcept
{
    std::memcpy(bytes, &word, sizeof word);
}

// The same for four bytes.
inline std::uint32_t markers4(std::uint32_t word) noexcept
{
    constexpr std::uint32_t ones = 0x01010101u;
    constexpr std::uint32_t highs = 0x80808080u;
    auto const below = [](std::uint32_t x, unsigned char n) { return (x - ones * n) & ~x & highs; };
    return below(word, 0x20) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1);
}

inline std::uint32_t load4(char const *bytes) noexcept
{
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

inline void store4(char *bytes, std::uint32_t word) noexcept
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

} // namespace escape

// The escaped length of `length` bytes of `text`.
inline std::size_t escapedLength(char const *text, std::size_t length) noexcept
{
    std::uint64_t marked = 0;
    if (length >= 8) {
        for (std::size_t at = 0; at + 8 <= length; at += 8)
            marked |= escape::markers(escape::load(text + at));
        marked |= escape::markers(escape::load(text + length - 8));
    } else if (length >= 4) {
        marked = escape::markers4(escape::load4(text)) | escape::markers4(escape::load4(text + length - 4));
    } else {
        for (std::size_t at = 0; at < length; ++at)
            marked |= static_cast<std::uint64_t>(escape::special(static_cast<unsigned char>(text[at])));
    }
    return marked == 0 ? length : escape::slowLength(text, length);
}

// Writes `length` bytes of `text` escaped, escapedLength(text, length)
// bytes, and returns their end.
inline char *writeEscaped(char *out, char const *text, std::size_t length) noexcept
{
    // Copied as they are while checked; a text that needs an escape is
    // written again.
    std::uint64_t marked = 0;
    if (length >= 8) {
        for (std::size_t at = 0; at + 8 <= length; at += 8) {
            std::uint64_t const word = escape::load(text + at);
            marked |= escape::markers(word);
            escape::store(out + at, word);
        }
        std::uint64_t const last = escape::load(text + length - 8);
        marked |= escape::markers(last);
        escape::store(out + length - 8, last);
    } else if (length >= 4) {
        std::uint32_t const first = escape::load4(text);
        std::uint32_t const last = escape::load4(text + length - 4);
        marked = escape::markers4(first) | escape::markers4(last);
        escape::store4(out, first);
        escape::store4(out + length - 4, last);
    } else {
        for (std::size_t at = 0; at < length; ++at) {
            auto const c = static_cast<unsigned char>(text[at]);
            marked |= static_cast<std::uint64_t>(escape::special(c));
            out[at] = static_cast<char>(c);
        }
    }
    return marked == 0 ? out + length : escape::slowWrite(out, text, length);
}

} // namespace velmarin::quillmesh::designdescription::document

#endif
