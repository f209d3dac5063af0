#include "Findings.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

bool before(Finding const &a, Finding const &b)
{
    return a.offset != b.offset ? a.offset < b.offset : a.sequence < b.sequence;
}

} // namespace

// With a limit of n, n - 1 are kept and the n-th line is the first of those
// left out, which then says how many follow it.
Findings::Findings(std::size_t maxPerKind)
    : m_limit(maxPerKind == 0 ? std::numeric_limits<std::size_t>::max() : maxPerKind - 1)
{
}

bool Findings::later(std::size_t a, std::size_t b) const
{
    return before(m_findings[a], m_findings[b]);
}

void Findings::tally(Severity severity, std::int64_t n)
{
    std::size_t &total = severity == Severity::error ? m_errors : m_notes;
    total = static_cast<std::size_t>(static_cast<std::int64_t>(total) + n);
}

void Findings::add(Severity severity, Kind kind, std::uint64_t offset, std::string pointer, std::string reason)
{
    if (offset >= m_horizon)
        return;
    Finding finding;
    finding.severity = severity;
    finding.kind = kind;
    finding.offset = offset;
    finding.pointer = std::move(pointer);
    finding.reason = std::move(reason);
    finding.sequence = m_sequence++;
    PerKind &k = m_kinds[static_cast<std::size_t>(kind)];
    k.severity = severity;
    ++k.total;
    tally(severity, 1);
    auto const heapOrder = [this](std::size_t a, std::size_t b) { return later(a, b); };
    if (k.kept.size() < m_limit) {
        m_findings.push_back(std::move(finding));
        k.kept.push_back(m_findings.size() - 1);
        std::push_heap(k.kept.begin(), k.kept.end(), heapOrder);
        return;
    }
    ++k.leftOut;
    // Every one left out stands after every one kept: a finding before the
    // last kept takes its place, which is then left out.
    if (!k.kept.empty() && before(finding, m_findings[k.kept.front()])) {
        std::pop_heap(k.kept.begin(), k.kept.end(), heapOrder);
        std::size_t const slot = k.kept.back();
        std::swap(finding, m_findings[slot]);
        std::push_heap(k.kept.begin(), k.kept.end(), heapOrder);
    }
    if (!k.anyLeftOut || before(finding, k.firstLeftOut)) {
        k.firstLeftOut = std::move(finding);
        k.anyLeftOut = true;
    }
}

bool Findings::dropFrom(std::uint64_t offset)
{
    bool exact = true;
    for (PerKind &k : m_kinds) {
        if (k.leftOut != 0) {
            // Those left out stand at or after the first of them.
            if (k.firstLeftOut.offset >= offset) {
                k.total -= k.leftOut;
                tally(k.severity, -static_cast<std::int64_t>(k.leftOut));
                k.leftOut = 0;
                k.anyLeftOut = false;
            } else {
                exact = false;
            }
        }
        k.kept.clear();
    }
    std::vector<Finding> kept;
    for (Finding &f : m_findings) {
        if (f.offset < offset) {
            kept.push_back(std::move(f));
            continue;
        }
        PerKind &k = m_kinds[static_cast<std::size_t>(f.kind)];
        --k.total;
        tally(f.severity, -1);
    }
    m_findings = std::move(kept);
    for (std::size_t i = 0; i < m_findings.size(); ++i) {
        PerKind &k = m_kinds[static_cast<std::size_t>(m_findings[i].kind)];
        k.kept.push_back(i);
    }
    auto const heapOrder = [this](std::size_t a, std::size_t b) { return later(a, b); };
    for (PerKind &k : m_kinds)
        std::make_heap(k.kept.begin(), k.kept.end(), heapOrder);
    return exact;
}

bool Findings::layoutOnly() const
{
    std::uint64_t layout = 0;
    for (Kind const kind : {Kind::whitespace, Kind::foreignEscape}) {
        PerKind const &k = m_kinds[static_cast<std::size_t>(kind)];
        if (k.severity == Severity::error)
            layout += k.total;
    }
    return m_errors != 0 && layout == m_errors;
}

std::size_t Findings::unlisted() const
{
    std::size_t n = 0;
    for (PerKind const &k : m_kinds)
        n += k.leftOut > 1 ? static_cast<std::size_t>(k.leftOut - 1) : 0;
    return n;
}

void Findings::finish(char const *bytes, std::size_t size)
{
    for (PerKind &k : m_kinds) {
        if (k.leftOut == 0)
            continue;
        // Only those after the first left out are counted without it.
        Finding last = std::move(k.firstLeftOut);
        last.severity = k.severity;
        last.more = k.leftOut - 1;
        if (last.more != 0)
            last.reason +=
                "; and " + std::to_string(last.more) + " more of this kind after it, not listed" + m_moreHint;
        m_findings.push_back(std::move(last));
        k.leftOut = 0;
        k.anyLeftOut = false;
        k.kept.clear();
    }
    std::sort(m_findings.begin(), m_findings.end(), before);
    // One pass over the bytes up to the last finding.
    std::uint64_t line = 1;
    std::uint64_t lineStart = 0;
    std::uint64_t characters = 0; // that begin on the line before `at`
    std::uint64_t at = 0;
    for (Finding &finding : m_findings) {
        std::uint64_t const end = std::min<std::uint64_t>(finding.offset, size);
        for (; at < end; ++at) {
            if (bytes[at] == '\n') {
                ++line;
                lineStart = at + 1;
                characters = 0;
            } else if ((static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80) {
                // Every byte but a UTF-8 continuation byte begins one.
                ++characters;
            }
        }
        finding.line = line;
        finding.column = finding.offset - lineStart + 1;
        finding.characterColumn = characters + 1;
    }
}

} // namespace velmarin::quillmesh::designdescription::loader
