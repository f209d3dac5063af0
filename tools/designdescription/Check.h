#ifndef DESIGNDESCRIPTION_TOOLS_CHECK_H
#define DESIGNDESCRIPTION_TOOLS_CHECK_H

#include "LoaderRules.h"
#include "PieceCheck.h"

namespace ddtool {

// Every way the bytes depart from what the library writes, in the order of
// the file; `facts` holds what was read, complete only without errors.
// A document of the library's layout is read by up to `jobs` threads; the
// findings do not depend on how many. Past `maxFindings` of one kind (0 for
// no limit) findings are counted, not listed. The bytes must be writable
// (see checkInPieces); they are as they were on return.
Findings checkDocument(WritableBytes bytes, Facts &facts, unsigned jobs = 1,
                       std::size_t maxFindings = defaultMaxFindings);

} // namespace ddtool

#endif
