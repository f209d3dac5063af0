#ifndef DESIGNDESCRIPTION_SRC_C_LASTERROR_H
#define DESIGNDESCRIPTION_SRC_C_LASTERROR_H

#include <designdescription/dd.h>

#include <cstdint>

namespace velmarin::quillmesh::designdescription::detail {

// Records a failure of `function` as the calling thread's last error and
// returns its code. `cause` is English; `osCode`, when not 0, adds the
// system's own message for it.
dd_status fail(dd_status code, char const *function, char const *cause, int osCode = 0) noexcept;

// Records a document refused by `function`: its first finding, kept beside
// the message for dd_last_finding_*; `code` is DD_E_FORMAT.
struct FindingPlace {
    char const *pointer;
    char const *reason;
    std::uint64_t offset;
    std::uint64_t line;
    std::uint64_t column; // in characters
};
dd_status failWithFinding(dd_status code, char const *function, FindingPlace const &finding) noexcept;

// The system's error of the call that just failed (errno, GetLastError()).
int systemError() noexcept;

// The calling thread's last error.
dd_status lastError() noexcept;
int lastOsError() noexcept;
char const *lastErrorMessage() noexcept;
// The last refused document's first finding; empty texts and zeros when the
// last failure was of another kind.
FindingPlace lastFinding() noexcept;

} // namespace velmarin::quillmesh::designdescription::detail

#endif
