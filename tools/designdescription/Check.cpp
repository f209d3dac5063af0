#include "Check.h"

#include "LoaderRules.h"
#include "PieceCheck.h"

#include <new>

namespace ddtool {

Findings checkDocument(WritableBytes writable, Facts &facts, unsigned jobs, std::size_t maxFindings)
{
    std::string_view const bytes = writable.view();
    // The summary and the drawing keep texts of the file's, which a piece's
    // copy would not give them.
    if (!facts.keepModel) {
        Findings pieces(maxFindings);
        bool read = false;
        try {
            read = checkInPieces(writable, pieces, facts, jobs);
        } catch (std::bad_alloc const &) {
            // Each thread's parser takes memory of its own: one may do
            // where several did not.
            if (jobs <= 1)
                throw;
            facts = Facts();
            pieces = Findings(maxFindings);
            read = checkInPieces(writable, pieces, facts, 1);
        }
        if (read) {
            pieces.finish(bytes.data(), bytes.length());
            return pieces;
        }
        facts = Facts();
    }
    return checkWhole(bytes, facts, ReadOptions(), maxFindings);
}

} // namespace ddtool
