#include "PieceCheck.h"

#include "LoaderRules.h"
#include "loader/Batches.h"
#include "loader/Parallel.h"

#include "document/DocumentLayout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace ddtool {

namespace {

// Where a reference entry starts, after the bracket of "references" or the
// comma after the entry before: it ends a run of relationships that may be
// split. A relationship's metadata with a "type" has a colon before it.
constexpr std::string_view entryStart = R"({"type":")";

namespace layout = velmarin::quillmesh::designdescription::layout;
static_assert(entryStart.substr(2, layout::entry::type.size()) == layout::entry::type && entryStart[6] == '"');

bool clean(ReadResult const &read, Findings const &findings)
{
    return !read.stopped && !read.needsScan && findings.count() == 0;
}

// A run of design objects of one graph, cut between two objects, and what
// reading it found. Batches are read in any order, each alone; their facts
// are joined in the file's order afterwards.
struct Batch {
    std::uint32_t graph;
    std::size_t begin;
    std::size_t end;
    // Runs of relationships left out of the batch's copy, in order, each
    // from the comma after an entry's first relationship to the comma
    // before its last: they are read apart as chunks.
    std::vector<Cut> removed;
    std::vector<SplitEntry> splits; // one a removed run
    Facts facts;
    std::uint32_t objects = 0;
};

// A part of a removed run: relationships between two commas.
struct Chunk {
    std::size_t batch;
    std::size_t split;
    std::size_t begin;
    std::size_t end;
    std::vector<std::int32_t> targets;
    Facts facts;
};

// A file offset's place in a batch's copy, which starts with a bracket and
// leaves the removed runs out; none may stand inside one.
std::uint64_t copyOffset(Batch const &batch, std::size_t offset)
{
    std::uint64_t at = 1 + offset - batch.begin;
    for (Cut const &run : batch.removed) {
        if (run.end <= offset)
            at -= run.end - run.begin;
    }
    return at;
}

// A batch's offsets, from its copy's to the file's. They come in the
// order of the file, so one walk over the removed runs serves each table.
void shiftBack(Batch &batch)
{
    auto const back = [&](auto &table) {
        std::size_t run = 0;
        std::uint64_t removed = 0;
        std::uint64_t last = 0;
        for (auto &entry : table) {
            std::uint64_t const file = entry.offset + batch.begin - 1;
            if (file < last) {
                run = 0;
                removed = 0;
            }
            last = file;
            while (run < batch.removed.size() && batch.removed[run].begin <= file + removed) {
                removed += batch.removed[run].end - batch.removed[run].begin;
                ++run;
            }
            entry.offset = file + removed;
        }
    };
    back(batch.facts.objectIds);
    back(batch.facts.idUses);
}

// The batches' facts after the skeleton's, in the file's order, each
// object numbered within its graph: each batch's copied by a thread into
// its place, and its memory let go.
void joinBatches(std::vector<Batch> &batches, Facts &facts, unsigned jobs)
{
    struct Place {
        std::size_t objectIds;
        std::size_t idUses;
        std::uint32_t first; // the batch's first object within its graph
    };
    std::vector<Place> places;
    places.reserve(batches.size());
    Place next{facts.objectIds.size(), facts.idUses.size(), 0};
    for (std::size_t i = 0; i < batches.size(); ++i) {
        if (i > 0 && batches[i].graph != batches[i - 1].graph)
            next.first = 0;
        places.push_back(next);
        next.objectIds += batches[i].facts.objectIds.size();
        next.idUses += batches[i].facts.idUses.size();
        next.first += batches[i].objects;
        facts.relationships += batches[i].facts.relationships;
        facts.metadataPairs += batches[i].facts.metadataPairs;
    }
    facts.objectIds.resize(next.objectIds);
    facts.idUses.resize(next.idUses);
    forEachItem(jobs, batches.size(), [&](std::size_t, std::size_t i) {
        Facts &from = batches[i].facts;
        Place const &place = places[i];
        for (std::size_t k = 0; k < from.objectIds.size(); ++k) {
            Facts::ObjectId id = from.objectIds[k];
            id.object += place.first;
            facts.objectIds[place.objectIds + k] = id;
        }
        for (std::size_t k = 0; k < from.idUses.size(); ++k) {
            Facts::IdUse use = from.idUses[k];
            use.object += place.first;
            facts.idUses[place.idUses + k] = use;
        }
        from = Facts();
        return true;
    });
}

// Where the layout's markers stand in a batch: `},{"id":` before a design
// object and between two relationships (its comma then), and the start of
// each reference entry (or of metadata with a "type").
struct Markers {
    std::vector<std::size_t> objects;
    std::vector<std::size_t> relationshipCommas;
    std::vector<std::size_t> entries;
};

Markers markersOf(std::string_view text, Batch const &batch, unsigned jobs)
{
    Markers markers;
    auto found = findAll(text, batch.begin, batch.end, marker::nextObject, jobs,
                         [&](std::size_t at) { return !objectFollows(text, at + marker::nextObject.size()); });
    markers.objects = std::move(found[0]);
    markers.relationshipCommas = std::move(found[1]);
    for (std::size_t &at : markers.relationshipCommas)
        ++at;
    // Metadata with a "type" is the second kind, left aside.
    markers.entries = findAll(text, batch.begin, batch.end, entryStart, jobs, [&](std::size_t at) {
        return at == 0 || (text[at - 1] != '[' && text[at - 1] != ',');
    })[0];
    return markers;
}

// Plans a large batch's removed runs and their chunks: each run of
// relationships with no entry or object starting among them, longer than a
// chunk, loses all but its first and last relationship.
void planSplits(std::string_view text, std::size_t index, Batch &batch, std::vector<Chunk> &chunks,
                PieceSizes const &sizes, unsigned jobs)
{
    Markers const markers = markersOf(text, batch, jobs);
    std::vector<std::size_t> const &commas = markers.relationshipCommas;
    std::vector<std::size_t> bounds = markers.entries;
    bounds.insert(bounds.end(), markers.objects.begin(), markers.objects.end());
    std::sort(bounds.begin(), bounds.end());
    bounds.push_back(batch.end);
    std::size_t c = 0;
    for (std::size_t bound : bounds) {
        // The commas before this bound and after the one before it.
        std::size_t const first = c;
        while (c < commas.size() && commas[c] < bound)
            ++c;
        if (c - first < 3 || commas[c - 1] - commas[first] < sizes.batch)
            continue;
        Cut const run{commas[first], commas[c - 1]};
        std::size_t const split = batch.splits.size();
        batch.removed.push_back(run);
        batch.splits.emplace_back();
        // The run's relationships from the second to the one before the
        // last, in chunks cut at commas.
        std::size_t from = first;
        while (from < c - 1) {
            std::size_t to = from + 1;
            while (to < c - 1 && commas[to] - commas[from] < sizes.batch)
                ++to;
            chunks.push_back({index, split, commas[from] + 1, commas[to], {}, Facts()});
            from = to;
        }
    }
    for (std::size_t i = 0; i < batch.splits.size(); ++i)
        batch.splits[i].keptLast = copyOffset(batch, batch.removed[i].end) + 1;
}

// A reader's buffer for copies of pieces, grown as they need.
struct Buffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;

    // Never null, even for no bytes; grown with a quarter to spare.
    char *reserve(std::size_t needed)
    {
        if (!bytes || size < needed) {
            size = needed + needed / 4 + 1;
            bytes = std::make_unique<char[]>(size);
        }
        return bytes.get();
    }
};

// The bytes of [begin, end) but the removed ranges, wrapped in brackets
// when asked, in a buffer of the reader's; a view of them.
std::string_view gathered(std::string_view text, std::size_t begin, std::size_t end, std::vector<Cut> const &removed,
                          Buffer &buffer, bool brackets = true)
{
    std::size_t const wrap = brackets ? 1 : 0;
    std::size_t length = end - begin;
    for (Cut const &run : removed)
        length -= run.end - run.begin;
    char *const start = buffer.reserve(length + 2 * wrap);
    char *into = start;
    if (brackets)
        *into++ = '[';
    std::size_t from = begin;
    for (Cut const &run : removed) {
        std::memcpy(into, text.data() + from, run.begin - from);
        into += run.begin - from;
        from = run.end;
    }
    std::memcpy(into, text.data() + from, end - from);
    if (brackets)
        into[end - from] = ']';
    return std::string_view(start, length + 2 * wrap);
}

// A batch with nothing left out, bracketed where it stands in the file's
// buffer: the comma (or bracket) before it and the one after it stand in
// for the brackets of a copy for as long as this lives. Neighbours share
// that comma, so only one batch at a time may be read so.
class BracketsInPlace {
public:
    BracketsInPlace(std::string_view bytes, Batch const &batch)
        : m_open(const_cast<char *>(bytes.data()) + batch.begin - 1)
        , m_close(const_cast<char *>(bytes.data()) + batch.end)
        , m_opened(*m_open)
        , m_closed(*m_close)
        , m_view(m_open, batch.end - batch.begin + 2)
    {
        *m_open = '[';
        *m_close = ']';
    }
    ~BracketsInPlace()
    {
        *m_open = m_opened;
        *m_close = m_closed;
    }
    BracketsInPlace(BracketsInPlace const &) = delete;
    BracketsInPlace &operator=(BracketsInPlace const &) = delete;

    std::string_view view() const { return m_view; }

private:
    char *m_open;
    char *m_close;
    char m_opened;
    char m_closed;
    std::string_view m_view;
};

// Reads a batch, in place where `inPlace` allows it and nothing is left
// out of it, else from a copy; false when it has anything to say.
bool readBatch(std::string_view bytes, Batch &batch, Buffer &buffer, bool inPlace)
{
    std::string_view const text(bytes.data(), bytes.length());
    std::optional<BracketsInPlace> brackets;
    std::string_view view;
    if (inPlace && batch.removed.empty()) {
        brackets.emplace(bytes, batch);
        view = brackets->view();
    } else {
        view = gathered(text, batch.begin, batch.end, batch.removed, buffer);
    }
    Findings findings;
    ReadResult const read =
        readObjects(view, batch.graph, 0, findings, batch.facts, batch.splits.empty() ? nullptr : &batch.splits);
    if (!clean(read, findings))
        return false;
    shiftBack(batch);
    batch.objects = read.objects;
    return true;
}

bool readChunk(std::string_view text, Chunk &chunk, Buffer &buffer)
{
    std::string_view const view = gathered(text, chunk.begin, chunk.end, {}, buffer);
    Findings findings;
    return clean(readRelationships(view, chunk.targets, findings, chunk.facts), findings);
}

// The skeleton (by `readSkeleton`, first), every batch and every chunk
// read, by `jobs` threads with a parser each; false when one had anything
// to say.
template <typename ReadSkeleton>
bool readPieces(std::string_view bytes, ReadSkeleton readSkeleton, std::vector<Batch> &batches,
                std::vector<Chunk> &chunks, unsigned jobs)
{
    std::string_view const text(bytes.data(), bytes.length());
    struct Reader {
        Buffer buffer;
    };
    std::size_t const pieces = 1 + batches.size() + chunks.size();
    std::vector<Reader> readers(std::max<std::size_t>(1, std::min<std::size_t>(jobs, pieces)));
    return forEachItem(static_cast<unsigned>(readers.size()), pieces, [&](std::size_t worker, std::size_t i) {
        Reader &reader = readers[worker];
        if (i == 0)
            return readSkeleton();
        if (i <= batches.size())
            return readBatch(bytes, batches[i - 1], reader.buffer, readers.size() == 1);
        return readChunk(text, chunks[i - 1 - batches.size()], reader.buffer);
    });
}

// A split entry's relationships read apart, judged as its reading judged
// the ones it kept: each target among the entry's ids, one relationship a
// target. False when one is not, for the whole reading to say where.
bool judgeSplits(std::vector<Batch> &batches, std::vector<Chunk> &chunks)
{
    std::size_t c = 0;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        Batch &batch = batches[b];
        for (std::size_t s = 0; s < batch.splits.size(); ++s) {
            SplitEntry const &entry = batch.splits[s];
            if (!entry.seen)
                return false;
            std::vector<std::int32_t> targets;
            for (; c < chunks.size() && chunks[c].batch == b && chunks[c].split == s; ++c) {
                targets.insert(targets.end(), chunks[c].targets.begin(), chunks[c].targets.end());
                batch.facts.relationships += chunks[c].facts.relationships;
                batch.facts.metadataPairs += chunks[c].facts.metadataPairs;
            }
            if (!std::is_sorted(targets.begin(), targets.end()))
                std::sort(targets.begin(), targets.end());
            if (std::adjacent_find(targets.begin(), targets.end()) != targets.end())
                return false;
            if (!std::includes(entry.ids.begin(), entry.ids.end(), targets.begin(), targets.end()))
                return false;
            for (std::int32_t kept : entry.related) {
                if (std::binary_search(targets.begin(), targets.end(), kept))
                    return false;
            }
        }
    }
    return c == chunks.size();
}

// A skeleton larger than this is read in place when it is the bulk of the
// file.
constexpr std::size_t inPlaceFrom = std::size_t{1} << 20;

// The file's bytes with the cuts moved out, the skeleton's bytes closed up
// in the file's own buffer, for as long as this lives; then as they were.
// The buffer is the reader's own (InputFile.h) or a caller's,
// writable either way, and no other thread reads it meanwhile.
class SkeletonInPlace {
public:
    SkeletonInPlace(std::string_view bytes, std::vector<Cut> const &cuts)
        : m_data(const_cast<char *>(bytes.data()))
        , m_size(bytes.length())
        , m_cuts(cuts)
    {
        std::size_t saved = 0;
        for (Cut const &cut : cuts)
            saved += cut.end - cut.begin;
        char *into = m_saved.reserve(saved);
        for (Cut const &cut : cuts) {
            std::memcpy(into, m_data + cut.begin, cut.end - cut.begin);
            into += cut.end - cut.begin;
        }
        std::size_t at = cuts.empty() ? m_size : cuts.front().begin;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            std::size_t const from = cuts[i].end;
            std::size_t const to = i + 1 < cuts.size() ? cuts[i + 1].begin : m_size;
            std::memmove(m_data + at, m_data + from, to - from);
            at += to - from;
        }
        m_length = at;
    }
    ~SkeletonInPlace()
    {
        // Back to front, each stretch to its place, then the cuts between.
        std::size_t at = m_length;
        for (std::size_t i = m_cuts.size(); i-- > 0;) {
            std::size_t const from = m_cuts[i].end;
            std::size_t const to = i + 1 < m_cuts.size() ? m_cuts[i + 1].begin : m_size;
            at -= to - from;
            std::memmove(m_data + from, m_data + at, to - from);
        }
        char const *saved = m_saved.bytes.get();
        for (Cut const &cut : m_cuts) {
            std::memcpy(m_data + cut.begin, saved, cut.end - cut.begin);
            saved += cut.end - cut.begin;
        }
    }
    SkeletonInPlace(SkeletonInPlace const &) = delete;
    SkeletonInPlace &operator=(SkeletonInPlace const &) = delete;

    std::string_view view() const { return std::string_view(m_data, m_length); }

private:
    char *m_data;
    std::size_t m_size;
    std::vector<Cut> const &m_cuts;
    Buffer m_saved;
    std::size_t m_length = 0;
};

} // namespace

bool checkInPieces(WritableBytes writable, Findings &findings, Facts &facts, unsigned jobs, PieceSizes const &sizes,
                   PieceCounts *counts)
{
    std::string_view const bytes = writable.view();
    // A thread for each batch at most: a small document is read on one,
    // without the cost of starting any.
    jobs = threadsFor(std::max(jobs, 1u), bytes.length(), sizes.batch);
    std::string_view const text(bytes.data(), bytes.length());
    std::vector<Cut> cuts;
    if (!graphCuts(text, jobs, cuts))
        return false;

    // The document without its design objects, read beside the batches;
    // the roots' offsets are the skeleton's until all is read.
    std::size_t objectBytes = 0;
    for (Cut const &cut : cuts)
        objectBytes += cut.end - cut.begin;
    std::size_t const skeletonBytes = text.size() - objectBytes;
    auto const readSkeleton = [&](std::string_view skeleton) {
        return clean(readDocument(skeleton, findings, facts), findings) && facts.objectIds.size() == 0;
    };
    // Where the skeleton is the bulk of the file, a copy of it would double
    // the memory: it is read after the batches instead, in the file's own
    // buffer with the design objects moved out, and they are put back.
    bool const skeletonInPlace = skeletonBytes > objectBytes && skeletonBytes > inPlaceFrom;
    // A copy is read beside the batches; in place, the skeleton waits.
    auto const readSkeletonCopy = [&] {
        if (skeletonInPlace)
            return true;
        Buffer buffer;
        return readSkeleton(gathered(text, 0, text.size(), cuts, buffer, false));
    };

    // Each graph's design objects, in batches cut between two objects.
    std::vector<BatchPlace> places;
    if (!planBatches(text, cuts, sizes.batch, places))
        return false;
    std::vector<Batch> batches;
    batches.reserve(places.size());
    for (BatchPlace const &place : places)
        batches.push_back({place.graph, place.begin, place.end, {}, {}, Facts(), 0});
    std::vector<Chunk> chunks;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        if (batches[i].end - batches[i].begin > sizes.split)
            planSplits(text, i, batches[i], chunks, sizes, jobs);
    }
    if (counts != nullptr) {
        *counts = {batches.size(), 0, chunks.size()};
        for (Batch const &batch : batches)
            counts->runs += batch.removed.size();
    }
    if (!readPieces(bytes, readSkeletonCopy, batches, chunks, jobs) || !judgeSplits(batches, chunks))
        return false;
    if (skeletonInPlace) {
        SkeletonInPlace const skeleton(bytes, cuts);
        if (!readSkeleton(skeleton.view()))
            return false;
    }
    // The roots' offsets, from the skeleton's to the file's: past the
    // i-th cut's place in the skeleton, the bytes of the cuts up to it were
    // left out.
    std::vector<std::uint64_t> placeInSkeleton;
    std::vector<std::uint64_t> removedBefore;
    std::uint64_t removed = 0;
    for (Cut const &cut : cuts) {
        removed += cut.end - cut.begin;
        placeInSkeleton.push_back(cut.begin - (removed - (cut.end - cut.begin)));
        removedBefore.push_back(removed);
    }
    for (Facts::IdUse &use : facts.idUses) {
        auto const after = std::upper_bound(placeInSkeleton.begin(), placeInSkeleton.end(), use.offset);
        if (after != placeInSkeleton.begin())
            use.offset += removedBefore[after - placeInSkeleton.begin() - 1];
    }
    joinBatches(batches, facts, jobs);
    checkReferences(facts, findings);
    return true;
}

} // namespace ddtool
