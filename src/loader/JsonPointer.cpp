/*
 * Decodes the raw text of JSON strings into UTF-8 and joins a path's steps into a JSON Pointer.
 * Each name step goes through unescapeJson first and is then escaped again by the pointer's own
 * rules, while index steps are written as plain decimals. Nothing is cached, so each call walks
 * the whole path and reads the names from the text they point into, which must still be alive.
 */
#include "JsonPointer.h"

#include <algorithm>
#include <cstdint>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Does not check `c`: the caller replaces surrogates beforehand, and a joined pair reaches
// 0x10FFFF at most. For example, 0xE9 gives the bytes C3 A9.
void appendUtf8(std::string &out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendStep(std::string &out, std::string_view rawName)
{
    out.push_back('/');
    for (char const c : unescapeJson(rawName)) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out.push_back(c);
    }
}

} // namespace

bool hex4(std::string_view text, std::size_t at, std::uint32_t &value)
{
    if (at + 4 > text.size())
        return false;
    // On a bad digit, `value` is left holding the digits read before it, so it counts only when
    // the result is true.
    value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        int const digit = hexValue(text[at + i]);
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

std::string unescapeJson(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Up to the next escape, whole.
        std::size_t const plain = std::min(raw.find('\\', i), raw.size());
        if (plain != i) {
            out.append(raw.substr(i, plain - i));
            // The loop's ++i then lands on the backslash itself, or on the end.
            i = plain - 1;
            continue;
        }
        char const c = raw[i];
        if (c != '\\' || i + 1 == raw.size()) {
            out.push_back(c);
            continue;
        }
        char const e = raw[i + 1];
        // A quote, backslash or slash stands for itself.
        char const simple = e == 'b' ? '\b' : e == 'f' ? '\f' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        if (e != 'u') {
            out.push_back(simple);
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        if (!hex4(raw, i + 2, code)) {
            // Only the backslash is copied here; the 'u' and what follows go out as plain text on
            // the next round.
            out.push_back(c);
            continue;
        }
        std::size_t used = 6;
        std::uint32_t low = 0;
        // The length test comes before raw[i + 6] is read. D83D followed by DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. Without a matching low half, `used` stays 6 and the next
        // escape is decoded separately.
        if (code >= 0xD800 && code < 0xDC00 && i + 12 <= raw.size() && raw[i + 6] == '\\' && raw[i + 7] == 'u'
            && hex4(raw, i + 8, low) && low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            used = 12;
        }
        // A lone surrogate has no UTF-8; it shows as U+FFFD.
        appendUtf8(out, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
        i += used - 1;
    }
    return out;
}

std::string JsonPath::pointer() const
{
    // A path with no steps gives the empty string, which points to the whole document.
    std::string out;
    for (Step const &step : m_steps) {
        if (step.isIndex)
            out.append("/").append(std::to_string(step.index));
        else
            appendStep(out, step.rawName);
    }
    return out;
}

std::string JsonPath::pointerTo(std::string_view rawName) const
{
    std::string out = pointer();
    appendStep(out, rawName);
    return out;
}

} // namespace velmarin::quillmesh::designdescription::loader
