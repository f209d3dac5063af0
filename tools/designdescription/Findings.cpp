#include "Findings.h"

#include <algorithm>

namespace ddtool {

void Findings::add(Severity severity, std::uint64_t offset, std::string pointer, std::string reason)
{
    Finding finding;
    finding.severity = severity;
    finding.offset = offset;
    finding.pointer = std::move(pointer);
    finding.reason = std::move(reason);
    m_findings.push_back(std::move(finding));
}

void Findings::dropFrom(std::uint64_t offset)
{
    m_findings.erase(
        std::remove_if(m_findings.begin(), m_findings.end(), [offset](Finding const &f) { return f.offset >= offset; }),
        m_findings.end());
}

void Findings::finish(char const *bytes, std::size_t size)
{
    std::stable_sort(m_findings.begin(), m_findings.end(),
                     [](Finding const &a, Finding const &b) { return a.offset < b.offset; });
    // One pass over the bytes up to the last finding.
    std::uint64_t line = 1;
    std::uint64_t lineStart = 0;
    std::uint64_t at = 0;
    for (Finding &finding : m_findings) {
        std::uint64_t const end = std::min<std::uint64_t>(finding.offset, size);
        for (; at < end; ++at) {
            if (bytes[at] == '\n') {
                ++line;
                lineStart = at + 1;
            }
        }
        finding.line = line;
        finding.column = finding.offset - lineStart + 1;
    }
}

std::size_t Findings::errors() const
{
    return static_cast<std::size_t>(std::count_if(m_findings.begin(), m_findings.end(),
                                                  [](Finding const &f) { return f.severity == Severity::error; }));
}

std::size_t Findings::notes() const
{
    return m_findings.size() - errors();
}

} // namespace ddtool
