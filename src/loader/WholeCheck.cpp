#include "WholeCheck.h"

#include "ReferenceCheck.h"
#include "StrictScan.h"

#include <cstdint>

namespace velmarin::quillmesh::designdescription::loader {

Findings checkWhole(std::string_view bytes, Facts &facts, ReadOptions const &options, std::size_t maxFindings,
                    char const *moreHint)
{
    bool const keepModel = facts.keepModel;
    Findings findings(maxFindings);
    ReadResult const read = readDocument(bytes, findings, facts, options);
    bool json = !read.stopped;
    if (read.needsScan) {
        ScanResult const scan = strictScan(bytes.data(), bytes.size(), options.foreignBytesInTexts);
        if (!scan.json) {
            // What the reader made of the bytes from there on means nothing.
            // Past the limit of a kind it is not known how many of those not
            // kept stand before the place: the reader then reads again,
            // keeping only what stands before.
            if (!findings.dropFrom(scan.errorOffset)) {
                findings = Findings(maxFindings);
                findings.ignoreFrom(scan.errorOffset);
                facts = Facts();
                facts.keepModel = keepModel;
                ReadOptions again = options;
                again.model = nullptr;
                readDocument(bytes, findings, facts, again);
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
    if (json && options.model != nullptr) {
        IdIndex own;
        options.model->close();
        checkReferences(ModelParts(*options.model), bytes, findings, options.ids != nullptr ? *options.ids : own);
    } else if (json) {
        checkReferences(facts, findings);
    }
    if (moreHint != nullptr)
        findings.moreHint(moreHint);
    findings.finish(bytes.data(), bytes.size());
    return findings;
}

} // namespace velmarin::quillmesh::designdescription::loader
