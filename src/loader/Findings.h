#ifndef DESIGNDESCRIPTION_SRC_LOADER_FINDINGS_H
#define DESIGNDESCRIPTION_SRC_LOADER_FINDINGS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

enum class Severity {
    error, // the file departs from what the library writes
    note,  // allowed, but worth knowing
};

// What a finding says, whatever the place and the names in it: the findings
// of one kind past a limit are counted, not kept.
enum class Kind : unsigned char {
    notJson,
    whitespace,
    unreadableByFastReader,
    notAnObject,
    unknownMember,
    memberTwice,
    outOfOrder,
    memberMissing,
    wrongType,
    foreignEscape,
    // A NUL in a text, which the library never writes: content, not layout.
    nulInText,
    // Half of a surrogate pair escaped alone, which decodes to no
    // character: content too.
    loneSurrogate,
    wrongConstant,
    outOfRange,
    notAnInteger,
    notADate,
    notEmpty,
    entryTypeTwice,
    entryWithoutIds,
    noRelationships,
    targetNotInIds,
    relationshipTwice,
    emptyMetadata,
    idTwice,
    noSuchObject,
    // A text's bytes that are not UTF-8, where they are let through.
    notUtf8,
    count
};

// How many findings of a kind are listed unless told otherwise.
inline constexpr std::size_t defaultMaxFindings = 100;

// One way a file departs, named by its place.
struct Finding {
    Severity severity = Severity::error;
    Kind kind = Kind::notJson;
    std::uint64_t offset = 0; // the byte where it stands
    std::string pointer;      // RFC 6901 JSON Pointer; empty for the whole document
    std::string reason;
    // Filled in by finish: 1-based, the column counted in bytes and in
    // characters (Unicode code points), as editors count them.
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::uint64_t characterColumn = 0;
    // The findings of its kind after it that are not listed: set on the
    // last listed one of a kind past the limit, whose reason says so.
    std::uint64_t more = 0;
    std::uint64_t sequence = 0; // the order of adding, among findings at one offset
};

// The findings of a reading. Past `maxPerKind` findings of one kind (0 for
// no limit) only the first of the file's order are kept, and the others
// counted: a file of a million broken objects costs what a hundred do.
// The counts of errors and notes are of every finding.
class Findings {
public:
    explicit Findings(std::size_t maxPerKind = defaultMaxFindings);

    void add(Severity severity, Kind kind, std::uint64_t offset, std::string pointer, std::string reason);
    // Whether a finding of the kind at the offset would be kept: where it
    // would not, the caller may call counted() instead, sparing its texts.
    bool wanted(Kind kind, std::uint64_t offset) const;
    void counted(Severity severity, Kind kind, std::uint64_t offset);
    // Drops what stands at or after the offset: the bytes there are not JSON,
    // so what was read of them means nothing. False when findings of a kind
    // past its limit may stand on either side, so that how many to drop is
    // not known: the reading is then to be done again with ignoreFrom().
    bool dropFrom(std::uint64_t offset);
    // Findings at or after the offset are not added.
    void ignoreFrom(std::uint64_t offset) { m_horizon = offset; }
    // In the order of the file, with line and column; the last listed
    // finding of a kind past its limit says how many more there are.
    void finish(char const *bytes, std::size_t size);
    // What the last listed finding of a kind past its limit adds after
    // "not listed": how to have them all.
    void moreHint(std::string hint) { m_moreHint = std::move(hint); }

    std::vector<Finding> const &all() const { return m_findings; }
    std::size_t errors() const { return m_errors; }
    std::size_t notes() const { return m_notes; }
    std::size_t count() const { return m_errors + m_notes; }
    // Findings counted but not listed.
    std::size_t unlisted() const;
    // Whether there are errors and all of them are of the layout alone
    // (whitespace, escapes the library would not write): a document that
    // another tool reformatted, whose content is the library's.
    bool layoutOnly() const;

private:
    struct PerKind {
        std::uint64_t total = 0;
        std::vector<std::size_t> kept; // a heap of m_findings' places, the last in the file's order on top
        bool anyLeftOut = false;
        Finding firstLeftOut; // the first in the file's order of those not kept
        std::uint64_t leftOut = 0;
        Severity severity = Severity::error;
    };
    bool later(std::size_t a, std::size_t b) const;
    void tally(Severity severity, std::int64_t n);

    std::size_t m_limit; // kept per kind; the last listed is the first left out
    std::string m_moreHint = " (--max-findings=0 lists them all)";
    std::uint64_t m_horizon = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_sequence = 0;
    std::size_t m_errors = 0;
    std::size_t m_notes = 0;
    std::vector<Finding> m_findings;
    std::array<PerKind, static_cast<std::size_t>(Kind::count)> m_kinds;
};

// Inline: called for each finding, of which a file can hold millions.
inline bool Findings::wanted(Kind kind, std::uint64_t offset) const
{
    if (offset >= m_horizon)
        return false;
    PerKind const &k = m_kinds[static_cast<std::size_t>(kind)];
    if (k.kept.size() < m_limit)
        return true;
    // Before the last kept, or before the first left out: it takes a place.
    // At an equal offset it comes later by its sequence, so not before.
    if (!k.kept.empty() && offset < m_findings[k.kept.front()].offset)
        return true;
    return !k.anyLeftOut || offset < k.firstLeftOut.offset;
}

inline void Findings::counted(Severity severity, Kind kind, std::uint64_t offset)
{
    if (offset >= m_horizon)
        return;
    PerKind &k = m_kinds[static_cast<std::size_t>(kind)];
    k.severity = severity;
    ++k.total;
    ++k.leftOut;
    tally(severity, 1);
}

} // namespace velmarin::quillmesh::designdescription::loader

#endif
