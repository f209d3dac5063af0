#ifndef DESIGNDESCRIPTION_TOOLS_PIECECHECK_H
#define DESIGNDESCRIPTION_TOOLS_PIECECHECK_H

#include "Facts.h"
#include "Findings.h"

#include <simdjson.h>

namespace ddtool {

// Checks a document as what the library writes is laid out: each graph's
// design objects in batches of about a MiB, read by `jobs` threads, and
// the rest of the document without them. A batch's index of simdjson then
// stays in the caches, and the memory beside the file's bytes stays a few
// MiB a thread, where the whole document's index would be larger than the
// file. True when every piece
// was read without an error, `findings` then holding the notes of the
// whole; false when a piece did not fit or had anything to say, and the
// document is to be read whole for findings in their places.
bool checkInPieces(simdjson::padded_string_view bytes, Findings &findings, Facts &facts, unsigned jobs);

} // namespace ddtool

#endif
