#ifndef DESIGNDESCRIPTION_TOOLS_LOADERRULES_H
#define DESIGNDESCRIPTION_TOOLS_LOADERRULES_H

// The command judges documents by the library's own rules, those its
// loader reads by: what check passes, the loader loads.

#include "loader/Facts.h"
#include "loader/Findings.h"
#include "loader/InputFile.h"
#include "loader/JsonPointer.h"
#include "loader/ReferenceCheck.h"
#include "loader/Rules.h"
#include "loader/StrictScan.h"
#include "loader/WholeCheck.h"

namespace ddtool {
using namespace velmarin::quillmesh::designdescription::loader;
} // namespace ddtool

#endif
