#include "Printer.h"

#include "DocumentNames.h"
#include "Escape.h"
#include "NodeLayout.h"

#include <cjson/cJSON.h>

#include <charconv>
#include <cstring>
#include <new>

namespace velmarin::quillmesh::designdescription::document {

namespace {

class Output {
public:
    Output(char *buffer, Sink sink)
        : m_begin(buffer)
        , m_next(buffer)
        , m_end(buffer + Printer::bufferSize)
        , m_sink(sink)
    {
    }

    bool good() const { return m_good; }
    void fail() { m_good = false; }

    // Hands the buffer's bytes to the sink.
    void flush()
    {
        if (m_good && m_next != m_begin)
            m_good = m_sink.write(m_sink.context, m_begin, static_cast<std::size_t>(m_next - m_begin));
        m_next = m_begin;
    }

    // Room for `size` bytes, at most the buffer's size.
    char *room(std::size_t size)
    {
        if (static_cast<std::size_t>(m_end - m_next) < size)
            flush();
        return m_next;
    }
    void advance(char *to) { m_next = to; }

    void put(char c) { *room(1) = c, ++m_next; }
    void put(char const *bytes, std::size_t size)
    {
        if (size <= static_cast<std::size_t>(m_end - m_next)) {
            std::memcpy(m_next, bytes, size);
            m_next += size;
            return;
        }
        // Too long for what is left: the buffer goes first, then the bytes
        // as they are, without a copy.
        flush();
        if (size >= Printer::bufferSize / 2) {
            if (m_good)
                m_good = m_sink.write(m_sink.context, bytes, size);
            return;
        }
        std::memcpy(m_next, bytes, size);
        m_next += size;
    }

    // A JSON string: quotes and escaped text, in pieces that the buffer can
    // take even where every byte grows to six.
    void string(char const *text, std::size_t length)
    {
        constexpr std::size_t piece = Printer::bufferSize / longestEscape - 2;
        char *out = room(length < piece ? length * longestEscape + 2 : Printer::bufferSize);
        *out++ = '"';
        while (length > piece) {
            out = writeEscaped(out, text, piece);
            text += piece;
            length -= piece;
            advance(out);
            out = room(Printer::bufferSize);
        }
        out = writeEscaped(out, text, length);
        *out++ = '"';
        advance(out);
    }

    // A member's name and the colon after it, after a comma unless it is
    // the first.
    void name(Node const *member, bool comma)
    {
        char const *const text = layout::name(member);
        if (layout::hasFixedName(member)) {
            std::size_t const length = layout::fixedNameLength(member);
            char *out = room(FixedName::copied + 4);
            if (comma)
                *out++ = ',';
            *out++ = '"';
            std::memcpy(out, text, FixedName::copied);
            out += length;
            *out++ = '"';
            *out++ = ':';
            advance(out);
            return;
        }
        if (comma)
            put(',');
        string(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
        put(':');
    }

    // The layer's integers print as cJSON prints an integer; any other
    // number as the linked cJSON prints it, which differs between its
    // releases (-0, for one).
    void number(Node const *node)
    {
        if (layout::isInteger(node)) {
            char *const out = room(integerDigits);
            advance(std::to_chars(out, out + integerDigits, layout::integer(node)).ptr);
            return;
        }
        char *const text = cJSON_PrintUnformatted(node);
        if (text == nullptr) {
            fail();
            return;
        }
        put(text, std::strlen(text));
        cJSON_free(text);
    }

private:
    // The longest 32-bit integer, signed or not, with room to spare.
    static constexpr std::size_t integerDigits = 20;

    char *m_begin;
    char *m_next;
    char *m_end;
    Sink m_sink;
    bool m_good = true;
};

// The length of a string or raw node's text.
std::size_t lengthOf(Node const *node)
{
    if (layout::knowsLength(node))
        return layout::length(node);
    return std::strlen(layout::text(node));
}

void printValue(Output &out, Node const *node);

bool isList(int kind)
{
    return kind == cJSON_Array || kind == cJSON_Object;
}

// A value that is not an array or object, inline in the loops over lists,
// where most values are such.
inline void printScalar(Output &out, Node const *node, int kind)
{
    switch (kind) {
    case cJSON_NULL:
        out.put("null", 4);
        return;
    case cJSON_False:
        out.put("false", 5);
        return;
    case cJSON_True:
        out.put("true", 4);
        return;
    case cJSON_Number:
        out.number(node);
        return;
    case cJSON_Raw:
        if (layout::text(node) == nullptr) {
            out.fail();
            return;
        }
        out.put(layout::text(node), lengthOf(node));
        return;
    case cJSON_String:
        if (layout::text(node) == nullptr)
            out.string("", 0);
        else
            out.string(layout::text(node), lengthOf(node));
        return;
    default:
        out.fail();
    }
}

inline void printElement(Output &out, Node const *node)
{
    int const kind = layout::kind(node);
    if (isList(kind))
        printValue(out, node);
    else
        printScalar(out, node, kind);
}

void printValue(Output &out, Node const *node)
{
    int const kind = layout::kind(node);
    if (kind == cJSON_Array) {
        out.put('[');
        Node const *const first = layout::firstChild(node);
        for (Node const *element = first; element != nullptr && out.good(); element = layout::next(element)) {
            if (element != first)
                out.put(',');
            printElement(out, element);
        }
        out.put(']');
    } else if (kind == cJSON_Object) {
        out.put('{');
        Node const *const first = layout::firstChild(node);
        for (Node const *member = first; member != nullptr && out.good(); member = layout::next(member)) {
            out.name(member, member != first);
            printElement(out, member);
        }
        out.put('}');
    } else {
        printScalar(out, node, kind);
    }
}

} // namespace

Printer::Printer() noexcept
    : m_buffer(new (std::nothrow) char[bufferSize])
{
}

bool Printer::print(Node const *root, Sink sink) noexcept
{
    if (!ready() || root == nullptr)
        return false;
    Output out(m_buffer.get(), sink);
    printValue(out, root);
    if (!out.good())
        return false;
    out.flush();
    return out.good();
}

} // namespace velmarin::quillmesh::designdescription::document
