#ifndef DESIGNDESCRIPTION_SRC_LOADER_PIECELOAD_H
#define DESIGNDESCRIPTION_SRC_LOADER_PIECELOAD_H

#include "Findings.h"
#include "IdIndex.h"
#include "Model.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// A document loaded in pieces, as the library lays it out: the document
// without its design objects, and each graph's objects in batches, read
// on `jobs` threads where they stand, each into a model of its own, whose
// memory is in `pools` (one a thread). True when every piece read clean,
// `models` and `parts` then holding the document, `ids` its objects by id and `findings` what the check of ids
// says; false when the document is to be read whole, in its places: a
// piece did not fit the layout or had anything to say, or one thread would
// read it as fast. Batches of `batchSize` bytes, or (0) of a size for the
// document: some eight a thread, from 1 MiB to 8 MiB.
bool loadInPieces(std::string_view bytes, unsigned jobs, std::vector<std::unique_ptr<Pool>> &pools,
                  std::vector<std::unique_ptr<Model>> &models, ModelParts &parts, IdIndex &ids, Findings &findings,
                  std::size_t batchSize = std::size_t{1} << 20);

} // namespace velmarin::quillmesh::designdescription::loader

#endif
