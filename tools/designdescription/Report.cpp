#include "Report.h"

#include "LoaderRules.h"

#include <algorithm>

namespace ddtool {

namespace {

// Who reads the escaped text: a JSON reader, a person at a terminal, or
// Graphviz, which draws it for a person.
enum class Reader { json, person, dot };

// The code point of the UTF-8 sequence of `n` bytes at `bytes`.
std::uint32_t codePoint(unsigned char const *bytes, std::size_t n)
{
    if (n == 1)
        return bytes[0];
    std::uint32_t code = bytes[0] & (0x7Fu >> n);
    for (std::size_t i = 1; i < n; ++i)
        code = (code << 6) | (bytes[i] & 0x3Fu);
    return code;
}

// What a terminal acts on, or what makes a text read as another: the C0,
// DEL and C1 controls, the bidirectional marks, embeddings, overrides and
// isolates, the line and paragraph separators (a line's end to some
// readers), and the zero-width joiner and no-break space, which hide.
bool isControl(std::uint32_t code)
{
    return code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x061C || code == 0x200D || code == 0x200E
        || code == 0x200F || code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// The text with the controls escaped as \uXXXX and bytes that are not
// UTF-8 as \ufffd; for JSON and DOT, quotes and backslashes escaped too,
// and for DOT the escapes themselves escaped, to be drawn as they read.
std::string escaped(std::string_view text, Reader reader)
{
    std::string out;
    out.reserve(text.size() + 2);
    auto const *bytes = reinterpret_cast<unsigned char const *>(text.data());
    auto const escape = [&out, reader](std::uint32_t code) {
        char sequence[8];
        std::snprintf(sequence, sizeof sequence, "\\u%04x", static_cast<unsigned>(code));
        if (reader == Reader::dot)
            out.push_back('\\');
        out += sequence;
    };
    for (std::size_t i = 0; i < text.size();) {
        // A run of printable ASCII that needs no escape, whole.
        std::size_t plain = i;
        while (plain < text.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x7F
               && (reader == Reader::person || (bytes[plain] != '"' && bytes[plain] != '\\')))
            ++plain;
        if (plain != i) {
            out.append(text.substr(i, plain - i));
            i = plain;
            continue;
        }
        std::size_t const n = utf8Length(bytes, text.size(), i);
        if (n == 0) {
            escape(0xFFFD);
            ++i;
            continue;
        }
        std::uint32_t const code = codePoint(bytes + i, n);
        if (reader == Reader::dot && code == '\n')
            out += "\\n";
        else if (reader == Reader::dot && code == '\t')
            out.push_back(' ');
        else if (isControl(code))
            escape(code);
        else if ((code == '"' || code == '\\') && reader != Reader::person)
            out.append(1, '\\').append(1, static_cast<char>(code));
        else
            out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

std::string jsonString(std::string_view text)
{
    return '"' + escaped(text, Reader::json) + '"';
}

std::string shownLine(std::string_view text)
{
    return escaped(text, Reader::person);
}

std::string dotString(std::string_view text)
{
    return '"' + escaped(text, Reader::dot) + '"';
}

void put(std::FILE *out, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), out);
}

namespace {

char const *severityName(Severity severity)
{
    return severity == Severity::error ? "error" : "note";
}

std::string counted(std::size_t n, char const *one, char const *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

void reportFindings(std::FILE *out, Format format, std::string const &file, Findings const &findings)
{
    std::string const shownFile = format == Format::text ? shownLine(file) : jsonString(file);
    for (Finding const &f : findings.all()) {
        std::uint64_t const column = f.characterColumn;
        std::string line;
        if (format == Format::text) {
            line = shownFile + ":" + std::to_string(f.line) + ":" + std::to_string(column) + ": "
                + severityName(f.severity) + ": " + (f.pointer.empty() ? "(the document)" : shownLine(f.pointer)) + ": "
                + shownLine(f.reason) + "\n";
        } else {
            line = R"({"file":)" + shownFile + R"(,"severity":")" + severityName(f.severity) + R"(","pointer":)"
                + jsonString(f.pointer) + R"(,"offset":)" + std::to_string(f.offset)
                + ",\"line\":" + std::to_string(f.line) + ",\"column\":" + std::to_string(column)
                + ",\"byteColumn\":" + std::to_string(f.column) + ",\"reason\":" + jsonString(f.reason) + "}\n";
        }
        put(out, line);
    }
    if (format == Format::text) {
        put(out,
            shownFile + ": " + counted(findings.errors(), "error", "errors") + ", "
                + counted(findings.notes(), "note", "notes")
                + (findings.layoutOnly() ? " (its layout only: a reformatted document, whose content is sound)" : "")
                + "\n");
    } else {
        put(out,
            R"({"file":)" + shownFile + R"(,"summary":true,"errors":)" + std::to_string(findings.errors())
                + ",\"notes\":" + std::to_string(findings.notes())
                + (findings.layoutOnly() ? ",\"layoutOnly\":true" : "") + "}\n");
    }
}

std::string unreadableLine(Format format, std::string const &file, std::string const &problem)
{
    if (format == Format::text)
        return shownLine(file) + ": cannot be read: " + shownLine(problem) + "\n";
    return R"({"file":)" + jsonString(file) + R"(,"summary":true,"unreadable":)" + jsonString(problem) + "}\n";
}

void reportUnreadable(std::FILE *out, Format format, std::string const &file, std::string const &problem)
{
    put(out, unreadableLine(format, file, problem));
}

} // namespace ddtool
