#ifndef DESIGNDESCRIPTION_SRC_MODEL_CREATIONDATE_H
#define DESIGNDESCRIPTION_SRC_MODEL_CREATIONDATE_H

#include <string>

namespace velmarin::quillmesh::designdescription::detail {

// The current local date and time as "YYYY-MM-DD hh:mm:ss". Empty when the
// clock or the time zone conversion fails.
std::string creationDate();

} // namespace velmarin::quillmesh::designdescription::detail

#endif
