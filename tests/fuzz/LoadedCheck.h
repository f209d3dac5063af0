#ifndef DESIGNDESCRIPTION_TESTS_FUZZ_LOADEDCHECK_H
#define DESIGNDESCRIPTION_TESTS_FUZZ_LOADEDCHECK_H

// The other half of the round trip: a written document, read back by the
// library's loader, against the model it was written from, value for
// value. Through dd.h, as any host reads.

#include "DocumentModel.h"

#include <string>

namespace designfuzz {

// The first difference between the document at `path`, loaded, and
// `description`, in words; empty when there is none. Graphs dated by the
// model (creationDate set) are compared by date too.
std::string loadedDifference(model::Description const &description, std::string const &path);

} // namespace designfuzz

#endif
