/*
 * Checks a byte buffer against the JSON grammar and UTF-8 in one forward pass and notes the first
 * error and the first run of whitespace between tokens. One loop drives the pass: it reads a
 * member name or a value, then handles the commas and closing brackets that follow. Open
 * containers sit on an explicit stack rather than in recursive calls, so deep nesting does not use
 * up the call stack. The helpers share a single read position, a path naming the current place,
 * and one result. A helper that fails has already filled in the result, so its caller only has to
 * stop.
 */
#include "StrictScan.h"

#include "JsonPointer.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// The lead byte fixes the length and the range of the second byte; later bytes are always 0x80 to
// 0xBF. The caller must ensure that `at` is below `size`, since the lead byte is read unchecked. A
// sequence cut off by the end of the buffer gives 0.
std::size_t utf8Length(unsigned char const *bytes, std::size_t size, std::size_t at)
{
    unsigned char const c = bytes[at];
    if (c < 0x80)
        return 1;
    auto const follows = [&](std::size_t i, unsigned char low, unsigned char high) {
        return at + i < size && bytes[at + i] >= low && bytes[at + i] <= high;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return follows(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After 0xE0 a second byte below 0xA0 would be an overlong form: E0 80 80 would encode
        // U+0000 in three bytes. After 0xED one above 0x9F would be a surrogate: ED A0 80 is
        // U+D800.
        unsigned char const low = c == 0xE0 ? 0xA0 : 0x80;
        unsigned char const high = c == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // The same narrowing for four bytes: F0 80 80 80 would be overlong, and F4 90 80 80 would
        // be U+110000, just past the last code point.
        unsigned char const low = c == 0xF0 ? 0x90 : 0x80;
        unsigned char const high = c == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

namespace {

// Good for one run, since the position, stack and result are never reset. It keeps pointers into
// the caller's bytes, which must outlive it.
class Scanner {
public:
    Scanner(char const *bytes, std::size_t size, bool foreignBytesInTexts)
        : m_bytes(reinterpret_cast<unsigned char const *>(bytes))
        , m_text(bytes)
        , m_size(size)
        , m_foreignBytesInTexts(foreignBytesInTexts)
    {
    }

    ScanResult run()
    {
        if (m_size == 0)
            return fail(0, "the file is empty; a document is one JSON object");
        if (m_size >= 3 && m_bytes[0] == 0xEF && m_bytes[1] == 0xBB && m_bytes[2] == 0xBF)
            return fail(0, "a byte-order mark, which the library never writes (nor does JSON allow one)");
        bool expectKey = false;
        for (;;) {
            // A value, or a member name when the container is an object.
            skipWhitespace();
            if (expectKey) {
                if (!key())
                    return m_result;
                expectKey = false;
                continue;
            }
            bool opened = false;
            if (!value(opened, expectKey))
                return m_result;
            // A container that is not empty has just begun, so its first member name or element
            // comes next, not a comma or a closing bracket.
            if (opened)
                continue;
            // After a value: the next one, or the end of its containers.
            for (;;) {
                if (m_frames.empty()) {
                    trailingWhitespace();
                    if (m_at != m_size)
                        return fail(m_at, "more follows the end of the document");
                    return m_result;
                }
                skipWhitespace();
                Frame &frame = m_frames.back();
                if (m_at == m_size)
                    return fail(m_at,
                                frame.object ? "the file ends inside an object" : "the file ends inside an array");
                char const c = m_text[m_at];
                if (c == ',') {
                    ++m_at;
                    if (frame.object) {
                        // Drops the finished member's name, so until the next name is read the
                        // path points at the object itself. In {"a":1,} the closing brace then
                        // fails as a missing member name.
                        m_path.pop();
                        expectKey = true;
                    } else {
                        m_path.setIndex(++frame.index);
                    }
                    break;
                }
                if (c == (frame.object ? '}' : ']')) {
                    ++m_at;
                    // Removes the last member name or index, leaving the path at the container.
                    // The container is now a finished value of its parent, so the loop goes round
                    // again: in [[1]] both brackets are consumed here, one per round.
                    m_path.pop();
                    m_frames.pop_back();
                    continue;
                }
                return unexpected(frame.object ? "',' or '}'" : "',' or ']'");
            }
        }
    }

private:
    struct Frame {
        bool object;
        std::uint64_t index;
    };

    // Leaves the whitespace fields alone, so whitespace met before the error is still reported
    // beside it.
    ScanResult fail(std::uint64_t offset, std::string reason)
    {
        m_result.json = false;
        m_result.errorOffset = offset;
        m_result.errorPointer = m_path.pointer();
        m_result.errorReason = std::move(reason);
        return m_result;
    }

    // Names a byte that should not stand where it does.
    ScanResult unexpected(char const *expected)
    {
        // Must come first, because utf8Length reads the byte at the position without a bounds
        // check.
        if (m_at == m_size)
            return fail(m_at, std::string("the file ends where ") + expected + " should stand");
        if (utf8Length(m_bytes, m_size, m_at) == 0)
            return fail(m_at, "not UTF-8");
        unsigned char const c = m_bytes[m_at];
        char shown[16];
        if (c >= 0x20 && c < 0x7F)
            std::snprintf(shown, sizeof shown, "'%c'", c);
        else
            std::snprintf(shown, sizeof shown, "byte 0x%02X", c);
        return fail(m_at, std::string(shown) + " where " + expected + " should stand");
    }

    void skipWhitespace()
    {
        std::size_t const start = m_at;
        while (m_at < m_size
               && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
        // Only the first run is recorded. The path is taken as it stands at the call, so callers
        // skip whitespace before they change the path: in [ 1] the space belongs to the array, not
        // to element 0.
        if (m_at != start && !m_result.whitespace) {
            m_result.whitespace = true;
            m_result.whitespaceOffset = start;
            m_result.whitespacePointer = m_path.pointer();
            m_result.whitespaceReason = "whitespace between tokens: the library writes none";
        }
    }

    // After the document: a line end that editors and shells add, or other
    // whitespace; the library ends the file at the document's last '}'.
    void trailingWhitespace()
    {
        // The reason may be replaced only if the run after the document is the first one found;
        // otherwise it would describe an earlier offset wrongly.
        bool const earlier = m_result.whitespace;
        std::size_t const start = m_at;
        skipWhitespace();
        if (earlier || m_at == start)
            return;
        std::string_view const tail(m_text + start, m_at - start);
        bool const lineEnd = m_at == m_size && (tail == "\n" || tail == "\r\n");
        m_result.whitespaceReason = lineEnd ? "a line end after the document: the library ends the file at its last '}'"
                                            : "whitespace after the document: the library writes none";
    }

    bool key()
    {
        if (m_at == m_size || m_text[m_at] != '"') {
            unexpected("a member name");
            return false;
        }
        std::size_t const begin = m_at + 1;
        if (!string())
            return false;
        // The position is now just past the closing quote. For "ab" starting at 0, begin is 1 and
        // the position 4, which gives length 2. The name is the raw text, with escapes left
        // undecoded.
        std::string_view const name(m_text + begin, m_at - 1 - begin);
        skipWhitespace();
        if (m_at == m_size || m_text[m_at] != ':') {
            unexpected("':'");
            return false;
        }
        ++m_at;
        // Pushed only after the colon, so errors in the name or a missing colon are placed at the
        // enclosing object.
        m_path.pushMember(name);
        return true;
    }

    // Reads one value, or opens a container that is not empty (`opened`);
    // `expectKey` says that an object's first member name comes next.
    bool value(bool &opened, bool &expectKey)
    {
        if (m_at == m_size) {
            unexpected("a value");
            return false;
        }
        char const c = m_text[m_at];
        if (c == '{' || c == '[') {
            // Tested before looking for an empty container, so with 1024 containers open even []
            // is refused.
            if (m_frames.size() == maxDepth) {
                fail(m_at, "nested deeper than " + std::to_string(maxDepth) + " levels");
                return false;
            }
            ++m_at;
            bool const object = c == '{';
            skipWhitespace();
            if (m_at < m_size && m_text[m_at] == (object ? '}' : ']')) {
                // No frame and no path element were pushed, so nothing must be popped later.
                ++m_at; // empty; a value as a whole
                return true;
            }
            m_frames.push_back({object, 0});
            opened = true;
            // An object's members push their names as they come; an array's
            // elements are counted from 0.
            if (object)
                expectKey = true;
            else
                m_path.pushIndex(0);
            return true;
        }
        if (c == '"')
            return string();
        if (c == '-' || (c >= '0' && c <= '9'))
            return number();
        // Only the prefix is compared. In truex the literal is accepted here and the x is rejected
        // by the main loop.
        for (char const *literal : {"true", "false", "null"}) {
            std::size_t const n = std::strlen(literal);
            if (m_size - m_at >= n && std::memcmp(m_text + m_at, literal, n) == 0) {
                m_at += n;
                return true;
            }
        }
        unexpected("a value");
        return false;
    }

    // Expects the position on the opening quote and leaves it just past the closing one. A text
    // that never ends is reported at its opening quote.
    bool string()
    {
        std::size_t const start = m_at;
        ++m_at;
        for (;;) {
            if (m_at == m_size) {
                fail(start, "the file ends inside this text");
                return false;
            }
            unsigned char const c = m_bytes[m_at];
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20) {
                fail(m_at, "a control character that JSON requires escaped");
                return false;
            }
            if (c >= 0x80) {
                std::size_t const n = utf8Length(m_bytes, m_size, m_at);
                if (n == 0 && !m_foreignBytesInTexts) {
                    fail(m_at, "not UTF-8");
                    return false;
                }
                // A tolerated foreign byte is stepped over alone, so a quote right after it still
                // ends the text: in C3 22 the 22 closes it.
                m_at += n == 0 ? 1 : n;
                continue;
            }
            if (c != '\\') {
                ++m_at;
                continue;
            }
            // NUL stands in for a byte past the end. It matches no escape and no hex digit, so the
            // jumps of 2 and 6 cannot pass the end of the buffer.
            char const e = m_at + 1 < m_size ? m_text[m_at + 1] : '\0';
            if (e == 'u') {
                for (std::size_t i = 2; i < 6; ++i) {
                    char const h = m_at + i < m_size ? m_text[m_at + i] : '\0';
                    if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) {
                        fail(m_at, "\\u without four hex digits");
                        return false;
                    }
                }
                m_at += 6;
            } else if (e != '\0' && std::strchr("\"\\/bfnrt", e) != nullptr) {
                m_at += 2;
            } else {
                fail(m_at, "not a JSON escape");
                return false;
            }
        }
    }

    bool number()
    {
        std::size_t const start = m_at;
        auto const digits = [this] {
            std::size_t const from = m_at;
            while (m_at < m_size && m_text[m_at] >= '0' && m_text[m_at] <= '9')
                ++m_at;
            return m_at - from;
        };
        if (m_text[m_at] == '-')
            ++m_at;
        // A leading zero is taken alone, without further digits, so that 0.5 goes on to its
        // fraction and 01 is caught at the end.
        if (m_at < m_size && m_text[m_at] == '0') {
            ++m_at;
        } else if (digits() == 0) {
            fail(start, "not a JSON number");
            return false;
        }
        if (m_at < m_size && m_text[m_at] == '.') {
            ++m_at;
            if (digits() == 0) {
                fail(start, "not a JSON number");
                return false;
            }
        }
        if (m_at < m_size && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_size && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (digits() == 0) {
                fail(start, "not a JSON number");
                return false;
            }
        }
        // Each run of digits is read to its end, so a digit can remain here only after a lone
        // zero, as in 01 or -07.
        if (m_at < m_size && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
            fail(start, "not a JSON number (a leading zero)");
            return false;
        }
        return true;
    }

    // The same bytes as m_text, but unsigned, so that comparisons such as >= 0x80 hold where char
    // is signed.
    unsigned char const *m_bytes;
    char const *m_text;
    std::size_t m_size;
    bool m_foreignBytesInTexts;
    std::size_t m_at = 0;
    // The open containers that are not empty, innermost last.
    std::vector<Frame> m_frames;
    // Holds one element per open container, except that an object has none between its opening
    // brace or a comma and the colon of the next member.
    JsonPath m_path;
    ScanResult m_result;
};

} // namespace

ScanResult strictScan(char const *bytes, std::size_t size, bool foreignBytesInTexts)
{
    return Scanner(bytes, size, foreignBytesInTexts).run();
}

} // namespace velmarin::quillmesh::designdescription::loader
