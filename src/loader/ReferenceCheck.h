#ifndef DESIGNDESCRIPTION_SRC_LOADER_REFERENCECHECK_H
#define DESIGNDESCRIPTION_SRC_LOADER_REFERENCECHECK_H

#include "Facts.h"
#include "Findings.h"
#include "IdIndex.h"
#include "Model.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmarin::quillmesh::designdescription::loader {

// The checks that need every id of the document: no id given to two design
// objects (an error), and every id in "rootIds" and "ids" naming a design
// object of the document (a note where none has it: the library writes
// references to objects it was never given). One algorithm over either
// kind of reading's record of the ids: the command's facts, or a loaded
// model in its parts, closed (whose places are found again in its bytes,
// for the findings only), on up to `jobs` threads. `index` is left holding
// the objects by id.
void checkReferences(Facts &facts, Findings &findings, IdIndex &index);
void checkReferences(ModelParts const &parts, std::string_view bytes, Findings &findings, IdIndex &index,
                     unsigned jobs = 1);

// The same, the index dropped.
inline void checkReferences(Facts &facts, Findings &findings)
{
    IdIndex index;
    checkReferences(facts, findings, index);
}

std::string objectPointer(std::uint32_t graph, std::uint64_t object);

} // namespace velmarin::quillmesh::designdescription::loader

#endif
