/*
 * Measures and writes texts in which the inline check of Escape.h has found a byte to escape;
 * quotes and a closing NUL are left to the caller. Both functions go from one such byte to the
 * next with plainRun, and the table's counts have to match what the switch in slowWrite emits, or
 * a buffer sized by slowLength would not fit the text.
 */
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

// The end of the run of bytes from `at` that need no escape.
inline std::size_t plainRun(unsigned char const *text, std::size_t at, std::size_t length)
{
    while (at + 8 <= length
           && escape::markers(escape::load<std::uint64_t>(reinterpret_cast<char const *>(text) + at)) == 0)
        at += 8;
    // Finds the exact byte within a marked word, and covers the last bytes, too few for a word.
    while (at < length && escapes.extra[text[at]] == 0)
        ++at;
    return at;
}

} // namespace

std::size_t escape::slowLength(char const *text, std::size_t length) noexcept
{
    auto const *const bytes = reinterpret_cast<unsigned char const *>(text);
    std::size_t size = length;
    std::size_t at = 0;
    for (;;) {
        at = plainRun(bytes, at, length);
        if (at == length)
            return size;
        // The byte itself is already counted: three bytes with one newline among them give 3 + 1 =
        // 4.
        size += escapes.extra[bytes[at]];
        ++at;
    }
}

char *escape::slowWrite(char *out, char const *text, std::size_t length) noexcept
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
