#include "PieceLoad.h"

#include "Batches.h"
#include "Facts.h"
#include "Parallel.h"
#include "ReferenceCheck.h"
#include "Rules.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

bool clean(ReadResult const &read, Findings const &findings)
{
    return !read.stopped && !read.needsScan && findings.count() == 0;
}

} // namespace

bool loadInPieces(std::string_view bytes, unsigned jobs, std::vector<std::unique_ptr<Pool>> &pools,
                  std::vector<std::unique_ptr<Model>> &models, ModelParts &parts, IdIndex &ids, Findings &findings,
                  std::size_t batchSize)
{
    // Enough batches for the threads to share them out evenly, and few
    // enough that what each batch's tables leave unfilled stays little.
    if (batchSize == 0)
        batchSize = std::clamp(bytes.size() / (std::size_t{8} * std::max(jobs, 1u)), std::size_t{1} << 20,
                               std::size_t{8} << 20);
    jobs = threadsFor(jobs, bytes.size(), batchSize);
    if (jobs < 2)
        return false;
    std::vector<Cut> cuts;
    std::vector<BatchPlace> batches;
    if (!graphCuts(bytes, jobs, cuts) || !planBatches(bytes, cuts, batchSize, batches))
        return false;

    // Each model made by the thread that fills it, in its pool; in huge
    // pages for a large document only, where the part of a page that each
    // thread leaves unfilled is little beside the document.
    constexpr std::size_t hugeFrom = std::size_t{64} << 20;
    pools.clear();
    for (unsigned i = 0; i < jobs; ++i)
        pools.push_back(std::make_unique<Pool>(bytes.size() >= hugeFrom));
    models.clear();
    models.resize(1 + batches.size());
    std::vector<std::uint32_t> counts(batches.size());
    ReadOptions options;
    options.foreignBytesInTexts = true;
    bool const read = forEachItem(jobs, 1 + batches.size(), [&](std::size_t worker, std::size_t i) {
        Findings said;
        Facts facts;
        models[i] = std::make_unique<Model>(*pools[worker]);
        ReadOptions piece = options;
        piece.model = models[i].get();
        if (i == 0) {
            piece.passOver = &cuts;
            return clean(readDocument(bytes, said, facts, piece), said);
        }
        ReadResult const result = readObjectsAt(bytes, batches[i - 1], 0, said, facts, piece);
        counts[i - 1] = result.objects;
        return clean(result, said);
    });
    if (!read)
        return false;

    // The objects numbered across the document, the graphs' first among
    // them; every model closed, the head's graphs then numbered again.
    Model &head = *models[0];
    if (head.graphs.size() != cuts.size())
        return false;
    std::vector<std::uint64_t> graphFirst(head.graphs.size() + 1, 0);
    std::uint64_t next = 0;
    parts = ModelParts();
    parts.add(head, 0);
    for (std::size_t i = 0; i < batches.size(); ++i) {
        parts.add(*models[i + 1], next);
        next += counts[i];
        graphFirst[batches[i].graph + 1] = next;
    }
    if (next >= UINT32_MAX)
        throw std::bad_alloc();
    parts.setTotal(next);
    for (std::size_t g = 1; g < graphFirst.size(); ++g)
        graphFirst[g] = std::max(graphFirst[g], graphFirst[g - 1]);
    for (std::unique_ptr<Model> &model : models)
        model->close();
    for (std::size_t g = 0; g < graphFirst.size(); ++g)
        head.graphs[g].firstObject = static_cast<std::uint32_t>(graphFirst[g]);
    checkReferences(parts, bytes, findings, ids, jobs);
    return true;
}

} // namespace velmarin::quillmesh::designdescription::loader
