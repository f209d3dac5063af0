#include "Check.h"

#include "LoaderRules.h"
#include "PieceCheck.h"

#include <cstdint>
#include <new>

namespace ddtool {

Findings checkDocument(std::string_view bytes, Facts &facts, unsigned jobs, std::size_t maxFindings)
{
    // The summary and the drawing keep texts of the file's, which a piece's
    // copy would not give them.
    if (!facts.keepModel) {
        Findings pieces(maxFindings);
        bool read = false;
        try {
            read = checkInPieces(bytes, pieces, facts, jobs);
        } catch (std::bad_alloc const &) {
            // Each thread's parser takes memory of its own: one may do
            // where several did not.
            if (jobs <= 1)
                throw;
            facts = Facts();
            pieces = Findings(maxFindings);
            read = checkInPieces(bytes, pieces, facts, 1);
        }
        if (read) {
            pieces.finish(bytes.data(), bytes.length());
            return pieces;
        }
        facts = Facts();
    }
    bool const keepModel = facts.keepModel;
    Findings findings(maxFindings);
    ReadResult const read = readDocument(bytes, findings, facts);
    bool json = !read.stopped;
    if (read.needsScan) {
        ScanResult const scan = strictScan(bytes.data(), bytes.length());
        if (!scan.json) {
            // What the fast reader made of the bytes from there on means
            // nothing. Past the limit of a kind it is not known how many of
            // those not kept stand before the place: the fast reader then
            // reads again, keeping only what stands before.
            if (!findings.dropFrom(scan.errorOffset)) {
                findings = Findings(maxFindings);
                findings.ignoreFrom(scan.errorOffset);
                facts = Facts();
                facts.keepModel = keepModel;
                readDocument(bytes, findings, facts);
                findings.ignoreFrom(UINT64_MAX);
            }
            findings.add(Severity::error, Kind::notJson, scan.errorOffset, scan.errorPointer, scan.errorReason);
            json = false;
        } else if (read.stopped) {
            findings.add(Severity::error, Kind::unreadableByFastReader, 0, "",
                         "the fast reader could not read this document");
        }
        if (scan.whitespace && (scan.json || scan.whitespaceOffset < scan.errorOffset))
            findings.add(Severity::error, Kind::whitespace, scan.whitespaceOffset, scan.whitespacePointer,
                         scan.whitespaceReason);
    }
    if (json)
        checkReferences(facts, findings);
    findings.finish(bytes.data(), bytes.length());
    return findings;
}

} // namespace ddtool
