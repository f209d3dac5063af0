#ifndef DESIGNDESCRIPTION_SRC_C_LASTERROR_H
#define DESIGNDESCRIPTION_SRC_C_LASTERROR_H

#include <designdescription/dd.h>

namespace velmarin::quillmesh::designdescription::detail {

// Records a failure of `function` as the calling thread's last error and
// returns its code. `cause` is English; `osCode`, when not 0, adds the
// system's own message for it.
dd_status fail(dd_status code, char const *function, char const *cause, int osCode = 0) noexcept;

// The system's error of the call that just failed (errno, GetLastError()).
int systemError() noexcept;

// The calling thread's last error.
dd_status lastError() noexcept;
int lastOsError() noexcept;
char const *lastErrorMessage() noexcept;

} // namespace velmarin::quillmesh::designdescription::detail

#endif
