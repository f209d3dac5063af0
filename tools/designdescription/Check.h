#ifndef DESIGNDESCRIPTION_TOOLS_CHECK_H
#define DESIGNDESCRIPTION_TOOLS_CHECK_H

#include "Facts.h"
#include "Findings.h"

#include <simdjson.h>

namespace ddtool {

// Every way the bytes depart from what the library writes, in the order of
// the file; `facts` holds what was read, complete only without errors.
Findings checkDocument(simdjson::padded_string_view bytes, Facts &facts);

} // namespace ddtool

#endif
