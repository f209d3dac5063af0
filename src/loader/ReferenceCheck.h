#ifndef DESIGNDESCRIPTION_SRC_LOADER_REFERENCECHECK_H
#define DESIGNDESCRIPTION_SRC_LOADER_REFERENCECHECK_H

#include "Facts.h"
#include "Findings.h"

namespace velmarin::quillmesh::designdescription::loader {

// The checks that need every id of the document: no id given to two design
// objects (an error), and every id in "rootIds" and "ids" naming a design
// object of the document (a note where none has it: the library writes
// references to objects it was never given).
void checkReferences(Facts &facts, Findings &findings);

} // namespace velmarin::quillmesh::designdescription::loader

#endif
