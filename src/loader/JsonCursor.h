#ifndef DESIGNDESCRIPTION_SRC_LOADER_JSONCURSOR_H
#define DESIGNDESCRIPTION_SRC_LOADER_JSONCURSOR_H

#include "ByteCounts.h"
#include "StrictScan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace velmarin::quillmesh::designdescription::loader {

// Thrown where the bytes stop being JSON (RFC 8259): the byte-by-byte scan
// then says where and why, in its own words.
struct NotJson {};

// The types of JSON values, as their first byte tells them.
enum class JsonType : unsigned char { object, array, string, number, boolean, null };

// A forward reading of JSON bytes, one token at a time, strict as the
// byte-by-byte scan is: every byte that the reader passes, a skipped value's
// included, is checked, so that bytes it reads through are JSON. No index is
// built and nothing is copied: a text is handed out as the raw bytes between
// its quotes, which point into the bytes read.
class JsonCursor {
public:
    explicit JsonCursor(std::string_view bytes)
        : m_begin(bytes.data())
        , m_at(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    char const *at() const { return m_at; }
    char const *begin() const { return m_begin; }
    bool atEnd() const { return m_at == m_end; }
    // Whether any whitespace stood between tokens or around the document.
    bool sawSpace() const { return m_sawSpace; }
    // Where the last text read has its first backslash, or null.
    char const *escapeInText() const { return m_escape; }
    // Where the last text read has its first byte that is not UTF-8, or
    // null; only when such bytes are let through (allowForeignBytes).
    char const *foreignInText() const { return m_foreign; }
    // Texts may hold bytes that are not UTF-8: they are read through and
    // noted, where otherwise they are not JSON.
    void allowForeignBytes(bool allow) { m_allowForeign = allow; }

    void space()
    {
        if (m_at != m_end && isSpace(*m_at)) {
            m_sawSpace = true;
            do
                ++m_at;
            while (m_at != m_end && isSpace(*m_at));
        }
    }

    // The type of the value at the cursor, past any whitespace.
    JsonType type()
    {
        space();
        if (m_at == m_end)
            throw NotJson();
        switch (*m_at) {
        case '{':
            return JsonType::object;
        case '[':
            return JsonType::array;
        case '"':
            return JsonType::string;
        case 't':
        case 'f':
            return JsonType::boolean;
        case 'n':
            return JsonType::null;
        default:
            if (*m_at == '-' || (*m_at >= '0' && *m_at <= '9'))
                return JsonType::number;
            throw NotJson();
        }
    }

    // A text at the cursor: its raw bytes between the quotes.
    std::string_view text()
    {
        char const *const start = m_at + 1;
        m_escape = nullptr;
        m_foreign = nullptr;
        char const *p = start;
        for (;;) {
            // Eight plain bytes at a time: none a quote, a backslash, a
            // control character or past ASCII.
            while (m_end - p >= 8) {
                std::uint64_t const word = bytes::load(p);
                std::uint64_t const special = bytes::equalTo(word, '"') | bytes::equalTo(word, '\\')
                    | bytes::below(word, 0x20) | (word & bytes::highs);
                if (special != 0) {
                    p += bytes::firstMarked(special);
                    break;
                }
                p += 8;
            }
            if (p == m_end)
                throw NotJson();
            auto const c = static_cast<unsigned char>(*p);
            if (c == '"') {
                m_at = p + 1;
                return std::string_view(start, static_cast<std::size_t>(p - start));
            }
            if (c < 0x20)
                throw NotJson();
            if (c == '\\') {
                if (m_escape == nullptr)
                    m_escape = p;
                p = escape(p);
                continue;
            }
            if (c >= 0x80) {
                std::size_t const n =
                    utf8Length(reinterpret_cast<unsigned char const *>(p), static_cast<std::size_t>(m_end - p), 0);
                if (n != 0) {
                    p += n;
                    continue;
                }
                if (!m_allowForeign)
                    throw NotJson();
                if (m_foreign == nullptr)
                    m_foreign = p;
                ++p;
                continue;
            }
            ++p;
        }
    }

    // A number at the cursor, checked against JSON's grammar: its raw bytes.
    std::string_view number()
    {
        char const *const start = m_at;
        char const *p = m_at;
        if (*p == '-')
            ++p;
        if (p != m_end && *p == '0')
            ++p;
        else if (!digits(p))
            throw NotJson();
        if (p != m_end && *p == '.') {
            ++p;
            if (!digits(p))
                throw NotJson();
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != m_end && (*p == '+' || *p == '-'))
                ++p;
            if (!digits(p))
                throw NotJson();
        }
        // A leading zero followed by digits.
        if (p != m_end && *p >= '0' && *p <= '9')
            throw NotJson();
        m_at = p;
        return std::string_view(start, static_cast<std::size_t>(p - start));
    }

    // true, false or null at the cursor.
    void literal()
    {
        for (std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
            if (static_cast<std::size_t>(m_end - m_at) >= word.size()
                && std::memcmp(m_at, word.data(), word.size()) == 0) {
                m_at += word.size();
                return;
            }
        }
        throw NotJson();
    }

    // An object at the cursor, member by member: `member(rawName, value)`,
    // with the cursor at the value, past whitespace. A value that it leaves
    // unread is skipped.
    template <typename Member>
    void object(Member member)
    {
        object([] { return std::string_view(); }, member);
    }

    // The same, `likely()` naming the member that most likely comes next
    // (empty for none): where it stands as `"name":`, its name is taken
    // without a scan of its bytes, as the library's fixed names stand.
    template <typename Likely, typename Member>
    void object(Likely likely, Member member)
    {
        open();
        space();
        if (m_at != m_end && *m_at == '}') {
            close();
            return;
        }
        for (;;) {
            space();
            if (m_at == m_end || *m_at != '"')
                throw NotJson();
            std::string_view name = likely();
            if (!name.empty() && static_cast<std::size_t>(m_end - m_at) >= name.size() + 3 && same(m_at + 1, name)
                && m_at[name.size() + 1] == '"' && m_at[name.size() + 2] == ':') {
                name = std::string_view(m_at + 1, name.size());
                m_escape = nullptr;
                m_foreign = nullptr;
                m_at += name.size() + 3;
            } else {
                name = text();
                space();
                if (m_at == m_end || *m_at != ':')
                    throw NotJson();
                ++m_at;
            }
            space();
            if (m_at == m_end)
                throw NotJson();
            char const *const value = m_at;
            // A member that answers true ends the walk there, the cursor
            // where it left it and the object unclosed.
            if constexpr (std::is_same_v<decltype(member(name, value)), bool>) {
                if (member(name, value))
                    return;
            } else {
                member(name, value);
            }
            if (m_at == value)
                skip();
            space();
            if (m_at == m_end)
                throw NotJson();
            if (*m_at == '}')
                break;
            if (*m_at != ',')
                throw NotJson();
            ++m_at;
        }
        close();
    }

    // An array at the cursor, element by element: `element(index)`, with
    // the cursor at the element, past whitespace; one left unread is
    // skipped. The elements' count.
    template <typename Element>
    std::uint64_t array(Element element)
    {
        open();
        space();
        if (m_at != m_end && *m_at == ']') {
            close();
            return 0;
        }
        std::uint64_t const count = items<false>(element);
        close();
        return count;
    }

    // Values separated by commas up to the end of the bytes: the elements
    // of an array read without its brackets, as a piece of a longer one.
    // The elements' count.
    template <typename Element>
    std::uint64_t elements(Element element)
    {
        return items<true>(element);
    }

    // Past the array at the cursor whose closing bracket stands at `close`,
    // its elements being read elsewhere; false, the cursor where it was,
    // where the bytes are not so.
    bool passOver(char const *close)
    {
        if (m_at == m_end || *m_at != '[' || close <= m_at || close >= m_end || *close != ']')
            return false;
        m_at = close + 1;
        return true;
    }

    // Any value at the cursor, checked, without a look at what it says.
    void skip()
    {
        switch (type()) {
        case JsonType::object:
            object([](std::string_view, char const *) {});
            break;
        case JsonType::array:
            array([](std::uint64_t) {});
            break;
        case JsonType::string:
            text();
            break;
        case JsonType::number:
            number();
            break;
        default:
            literal();
            break;
        }
    }

    // Past the document: nothing but whitespace may follow.
    void end()
    {
        space();
        if (m_at != m_end)
            throw NotJson();
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Elements as array() and elements() read them, up to the closing
    // bracket or to the end of the bytes (`toEnd`).
    template <bool toEnd, typename Element>
    std::uint64_t items(Element element)
    {
        std::uint64_t index = 0;
        for (;;) {
            space();
            if (m_at == m_end)
                throw NotJson();
            char const *const value = m_at;
            element(index);
            if (m_at == value)
                skip();
            ++index;
            space();
            if (m_at == m_end) {
                if (toEnd)
                    return index;
                throw NotJson();
            }
            if (!toEnd && *m_at == ']')
                return index;
            if (*m_at != ',')
                throw NotJson();
            ++m_at;
        }
    }

    // Whether the bytes at `at`, as many as `name` has (all of them within
    // the bytes read), are its: words of eight, the last overlapping, where
    // a call of memcmp would cost more than the compare for names this
    // short.
    static bool same(char const *at, std::string_view name)
    {
        std::size_t const n = name.size();
        if (n < 8)
            return std::memcmp(at, name.data(), n) == 0;
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            differ |= bytes::load(at + i) ^ bytes::load(name.data() + i);
        differ |= bytes::load(at + n - 8) ^ bytes::load(name.data() + n - 8);
        return differ == 0;
    }

    bool digits(char const *&p) const
    {
        char const *const from = p;
        while (p != m_end && *p >= '0' && *p <= '9')
            ++p;
        return p != from;
    }

    // Past the escape at `p`, which must be one of JSON's.
    char const *escape(char const *p) const
    {
        if (m_end - p < 2)
            throw NotJson();
        char const e = p[1];
        if (e == 'u') {
            if (m_end - p < 6)
                throw NotJson();
            for (int i = 2; i < 6; ++i) {
                char const h = p[i];
                if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
                    throw NotJson();
            }
            return p + 6;
        }
        if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't')
            return p + 2;
        throw NotJson();
    }

    // Into a container, as deep as the byte-by-byte scan goes.
    void open()
    {
        if (m_depth == maxDepth)
            throw NotJson();
        ++m_depth;
        ++m_at;
    }
    void close()
    {
        --m_depth;
        ++m_at;
    }

    char const *m_begin;
    char const *m_at;
    char const *m_end;
    std::size_t m_depth = 0;
    char const *m_escape = nullptr;
    char const *m_foreign = nullptr;
    bool m_sawSpace = false;
    bool m_allowForeign = false;
};

} // namespace velmarin::quillmesh::designdescription::loader

#endif
