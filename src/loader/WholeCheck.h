#ifndef DESIGNDESCRIPTION_SRC_LOADER_WHOLECHECK_H
#define DESIGNDESCRIPTION_SRC_LOADER_WHOLECHECK_H

#include "Facts.h"
#include "Findings.h"
#include "Rules.h"

#include <cstddef>
#include <string_view>

namespace velmarin::quillmesh::designdescription::loader {

// Every way the bytes depart from what the library writes, in the order of
// the file, from one reading of the whole: the rules' reading, and where it
// has anything to place the byte-by-byte scan, whose word on bytes that
// are not JSON and on whitespace is the last. `facts` holds what was read,
// complete only without errors, and `options.model` what the document
// holds, closed where the bytes are JSON. Past `maxFindings` of one kind (0 for no limit) findings are
// counted, not listed.
// `moreHint`, when given, is what the last listed of a kind past the limit
// says after "not listed".
Findings checkWhole(std::string_view bytes, Facts &facts, ReadOptions const &options = ReadOptions(),
                    std::size_t maxFindings = defaultMaxFindings, char const *moreHint = nullptr);

} // namespace velmarin::quillmesh::designdescription::loader

#endif
