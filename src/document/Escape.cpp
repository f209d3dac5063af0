#include "Escape.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace velmarin::quillmesh::designdescription::document {

namespace {

// What a byte adds to its own one: 0 when copied as it is, 1 for a two-byte
// escape, 5 for \u00xx.
struct EscapeTable {
    unsigned char extra[256] = {};
    constexpr EscapeTable()
    {
        for (int c = 0; c < 32; ++c)
            extra[c] = 5;
        for (unsigned char const c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'})
            extra[c] = 1;
    }
};
constexpr EscapeTable escapes;

// True when one of the eight bytes of `word` needs an escape: below 0x20,
// '"' or '\'. (Bytes from 0x80 up never set the marker bits.)
inline bool anyEscape(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    auto const below = [](std::uint64_t x, unsigned char n) { return (x - ones * n) & ~x & highs; };
    return (below(word, 0x20) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1)) != 0;
}

inline std::uint64_t load(char const *bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The end of the run of bytes from `at` that need no escape.
inline std::size_t plainRun(unsigned char const *text, std::size_t at, std::size_t length)
{
    while (at + 8 <= length && !anyEscape(load(reinterpret_cast<char const *>(text) + at)))
        at += 8;
    while (at < length && escapes.extra[text[at]] == 0)
        ++at;
    return at;
}

} // namespace

std::size_t escapedLength(char const *text, std::size_t length) noexcept
{
    auto const *const bytes = reinterpret_cast<unsigned char const *>(text);
    std::size_t size = length;
    std::size_t at = 0;
    for (;;) {
        at = plainRun(bytes, at, length);
        if (at == length)
            return size;
        size += escapes.extra[bytes[at]];
        ++at;
    }
}

char *writeEscaped(char *out, char const *text, std::size_t length) noexcept
{
    static char const hex[] = "0123456789abcdef";
    auto const *const bytes = reinterpret_cast<unsigned char const *>(text);
    std::size_t at = 0;
    for (;;) {
        std::size_t const end = plainRun(bytes, at, length);
        std::memcpy(out, text + at, end - at);
        out += end - at;
        if (end == length)
            return out;
        unsigned char const c = bytes[end];
        at = end + 1;
        *out++ = '\\';
        switch (c) {
        case '"':
        case '\\':
            *out++ = static_cast<char>(c);
            break;
        case '\b':
            *out++ = 'b';
            break;
        case '\f':
            *out++ = 'f';
            break;
        case '\n':
            *out++ = 'n';
            break;
        case '\r':
            *out++ = 'r';
            break;
        case '\t':
            *out++ = 't';
            break;
        default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 15];
        }
    }
}

} // namespace velmarin::quillmesh::designdescription::document
