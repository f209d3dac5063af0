#include "Report.h"

#include "StrictScan.h"

namespace ddtool {

namespace {

// Who reads the escaped text: a JSON reader, or a person at a terminal.
enum class Reader { json, person };

// The text with what `reader` must not get as it stands escaped as \uXXXX:
// for JSON, quotes and backslashes too (as \" and \\); for a person, the
// DEL and C1 controls a terminal acts on too. C0 controls and bytes that are
// not UTF-8 (as U+FFFD) for both.
std::string escaped(std::string_view text, Reader reader)
{
    std::string out;
    out.reserve(text.size() + 2);
    auto const *bytes = reinterpret_cast<unsigned char const *>(text.data());
    auto const escape = [&out](unsigned code) {
        char sequence[8];
        std::snprintf(sequence, sizeof sequence, "\\u%04x", code);
        out += sequence;
    };
    for (std::size_t i = 0; i < text.size();) {
        unsigned char const c = bytes[i];
        if (c < 0x20 || (c == 0x7f && reader == Reader::person)) {
            escape(c);
            ++i;
        } else if (c < 0x80) {
            if ((c == '"' || c == '\\') && reader == Reader::json)
                out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (std::size_t const n = utf8Length(bytes, text.size(), i); n == 0) {
            escape(0xfffd);
            ++i;
        } else if (c == 0xc2 && bytes[i + 1] < 0xa0 && reader == Reader::person) {
            escape(bytes[i + 1]); // a C1 control, U+0080 to U+009F
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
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
    for (Finding const &f : findings.all()) {
        if (format == Format::text) {
            std::fprintf(out, "%s:%llu:%llu: %s: %s: %s\n", shownLine(file).c_str(),
                         static_cast<unsigned long long>(f.line), static_cast<unsigned long long>(f.column),
                         severityName(f.severity), f.pointer.empty() ? "(the document)" : shownLine(f.pointer).c_str(),
                         shownLine(f.reason).c_str());
        } else {
            std::fprintf(out,
                         "{\"file\":%s,\"severity\":\"%s\",\"pointer\":%s,\"offset\":%llu,\"line\":%llu,"
                         "\"column\":%llu,\"reason\":%s}\n",
                         jsonString(file).c_str(), severityName(f.severity), jsonString(f.pointer).c_str(),
                         static_cast<unsigned long long>(f.offset), static_cast<unsigned long long>(f.line),
                         static_cast<unsigned long long>(f.column), jsonString(f.reason).c_str());
        }
    }
    if (format == Format::text) {
        std::fprintf(out, "%s: %s, %s\n", shownLine(file).c_str(),
                     counted(findings.errors(), "error", "errors").c_str(),
                     counted(findings.notes(), "note", "notes").c_str());
    } else {
        std::fprintf(out, "{\"file\":%s,\"summary\":true,\"errors\":%zu,\"notes\":%zu}\n", jsonString(file).c_str(),
                     findings.errors(), findings.notes());
    }
}

std::string unreadableLine(Format format, std::string const &file, std::string const &problem)
{
    if (format == Format::text)
        return shownLine(file) + ": cannot be read: " + problem + "\n";
    return "{\"file\":" + jsonString(file) + ",\"unreadable\":" + jsonString(problem) + "}\n";
}

void reportUnreadable(std::FILE *out, Format format, std::string const &file, std::string const &problem)
{
    std::fputs(unreadableLine(format, file, problem).c_str(), out);
}

} // namespace ddtool
