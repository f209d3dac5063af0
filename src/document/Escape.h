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

} // namespace escape

// The escaped length of `length` bytes of `text`.
inline std::size_t escapedLength(char const *text, std::size_t length) noexcept
{
    std::uint64_t marked = 0;
    if (length >= 8) {
        for (std::size_t at = 0; at + 8 <= length; at += 8)
            marked |= escape::markers(escape::load<std::uint64_t>(text + at));
        marked |= escape::markers(escape::load<std::uint64_t>(text + length - 8));
    } else if (length >= 4) {
        marked = escape::markers(escape::load<std::uint32_t>(text))
            | escape::markers(escape::load<std::uint32_t>(text + length - 4));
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
            std::uint64_t const word = escape::load<std::uint64_t>(text + at);
            marked |= escape::markers(word);
            escape::store(out + at, word);
        }
        std::uint64_t const last = escape::load<std::uint64_t>(text + length - 8);
        marked |= escape::markers(last);
        escape::store(out + length - 8, last);
    } else if (length >= 4) {
        std::uint32_t const first = escape::load<std::uint32_t>(text);
        std::uint32_t const last = escape::load<std::uint32_t>(text + length - 4);
        marked = escape::markers(first) | escape::markers(last);
        escape::store(out, first);
        escape::store(out + length - 4, last);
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
