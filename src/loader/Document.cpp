/*
 * Turns a file or a buffer into a checked, indexed document and answers questions about it.
 * Opening fills the byte store first, then load() builds the models and the id index over those
 * bytes and turns the findings into notes or a refusal. After that, the accessors find the model
 * that holds an object and slice its flat tables. A list's length is the gap between one record's
 * start and the next record's, so tables need a closing record. Texts mostly point into the stored
 * bytes, which therefore must not change after loading. The table of referrers is built on first
 * use.
 */
#include "Document.h"

#include "Facts.h"
#include "PieceLoad.h"
#include "WholeCheck.h"

#include <cstring>
#include <new>
#include <thread>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

// The file's bytes are read in parts by as many threads as the command
// reads with (one a processor, at most 8): a large file reads at the speed
// of the storage, not of one thread's copies.
unsigned readingThreads()
{
    // The standard library may answer 0 when it can't tell, which counts as one thread.
    unsigned const processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : processors < 8 ? processors : 8;
}

// The errors of a document that another tool reformatted: its layout, not
// what it says.
bool layoutOnly(Kind kind)
{
    // Findings::layoutOnly() is narrower: it leaves out outOfOrder, which a lenient opening
    // accepts.
    return kind == Kind::whitespace || kind == Kind::foreignEscape || kind == Kind::outOfOrder;
}

} // namespace

template <typename Fill>
std::unique_ptr<Document> Document::opening(Options const &options, OpenFailure &failure, Fill fill)
{
    // A fresh OpenFailure has the kind noMemory, so a `fill` that returns false without touching
    // `failure` reports exactly that.
    failure = OpenFailure();
    try {
        // The constructor is private, which std::make_unique could not reach.
        std::unique_ptr<Document> document(new Document());
        if (!fill(document->m_bytes) || !document->load(options, failure))
            return nullptr;
        return document;
    } catch (std::bad_alloc const &) {
        // Anything filled in before the throw is dropped, so that a half-written failure isn't
        // taken for the cause.
        failure = OpenFailure();
        return nullptr;
    }
}

std::unique_ptr<Document> Document::open(std::string const &path, Options const &options, OpenFailure &failure)
{
    return opening(options, failure, [&](Input &bytes) {
        std::string problem;
        if (bytes.read(path, problem, readingThreads()))
            return true;
        if (bytes.noMemory())
            return false; // the failure's kind as it stands: out of memory
        failure.kind = OpenFailure::Kind::unreadable;
        failure.systemError = bytes.systemError();
        failure.problem = problem;
        return false;
    });
}

std::unique_ptr<Document> Document::openMemory(void const *bytes, std::size_t size, Options const &options,
                                               OpenFailure &failure)
{
    // A copy that fails sets nothing in `failure`, so it is reported as out of memory.
    return opening(options, failure, [&](Input &input) { return input.copy(bytes, size); });
}

bool Document::load(Options const &options, OpenFailure &failure)
{
    Findings findings;
    std::string_view const bytes = m_bytes.view();
    // A document as the library lays it out is read in pieces on the
    // reading threads; any other, or one with anything to say, whole, for
    // its findings in their places.
    unsigned const jobs = options.jobs == 0 ? readingThreads() : options.jobs;
    bool inPieces = false;
    try {
        // If this throws, the assignment never happens and inPieces stays false, which leads to
        // the whole reading below.
        inPieces = loadInPieces(bytes, jobs, m_pools, m_models, m_parts, m_ids, findings, options.batchSize);
    } catch (std::bad_alloc const &) {
        // The pieces' threads each take memory of their own: one reading
        // may do where they did not.
        findings = Findings();
    }
    if (!inPieces) {
        // A piecewise attempt may have left tables behind. Models go before pools because their
        // tables lie in the pools' memory.
        m_models.clear();
        m_pools.clear();
        m_pools.push_back(std::make_unique<Pool>());
        m_models.push_back(std::make_unique<Model>(*m_pools.front()));
        Facts facts;
        ReadOptions read;
        read.foreignBytesInTexts = true;
        read.model = m_models.front().get();
        read.ids = &m_ids;
        read.lenient = options.lenient;
        findings = checkWhole(bytes, facts, read, defaultMaxFindings, "");
        m_parts = ModelParts(*m_models.front());
    } else {
        // The hint must be emptied before finish(), which appends it to reasons. The default names
        // a command line option.
        findings.moreHint("");
        findings.finish(bytes.data(), bytes.size());
    }
    // The findings stand in file order here, so the first error met is the earliest. In lenient
    // mode layout errors are passed over without becoming notes: with whitespace at byte 10 and a
    // wrong type at byte 50, the refusal names byte 50, otherwise byte 10.
    for (Finding const &finding : findings.all()) {
        if (finding.severity == Severity::note) {
            m_notes.push_back(finding);
        } else if (!(options.lenient && layoutOnly(finding.kind))) {
            failure = OpenFailure();
            failure.kind = OpenFailure::Kind::refused;
            failure.finding = finding;
            return false;
        }
    }
    return true;
}

// `at` must stand just after an opening quote. The length isn't stored but found by a scan at each
// call, and memchr's result is used without a null test, so a closing quote has to exist.
Text Document::plainText(char const *at) const
{
    char const *const end = m_bytes.data() + m_bytes.size();
    auto const *const quote = static_cast<char const *>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
    return Text{at, static_cast<std::size_t>(quote - at)};
}

Text Document::text(ModelParts::Place const &place, TextRef ref) const
{
    // A spilled reference is a place in the model's side table; any other is an offset from its
    // object's first byte. With an object at byte 1000 and ref.at 40, the text begins at byte
    // 1040.
    if (ref.spilled())
        return place.model->spilledTexts[ref.place()];
    return plainText(m_bytes.data() + place.model->objects[place.object].begin + ref.at);
}

void Document::pair(ModelParts::Place const &place, PairRef ref, Text &key, Text &value) const
{
    if (ref.spilled()) {
        SpilledPair const &spilled = place.model->spilledPairs[ref.place()];
        key = spilled.key;
        value = spilled.value;
        return;
    }
    key = plainText(m_bytes.data() + place.model->objects[place.object].begin + ref.at);
    // Skips the three bytes `":"` between key and value. A key `ab` at byte 40 ends before its
    // quote at 42, and the value begins at 40 + 2 + 3 = 45. Whitespace around the colon would
    // break this, so such a pair can't be read by this path.
    value = plainText(key.data + key.size + 3);
}

Text Document::graphText(std::size_t graph, int which) const
{
    GraphRecord const &record = head().graphs[graph];
    return which == 0 ? record.creationDate : record.creatingService;
}

std::size_t Document::rootCount(std::size_t graph) const
{
    // Reading graph + 1 is valid for the last graph too, as graphs holds one record more than
    // graphCount(). Starts of 0, 3, 3 mean three roots, then none.
    return static_cast<std::size_t>(head().graphs[graph + 1].firstRoot - head().graphs[graph].firstRoot);
}

std::int32_t Document::root(std::size_t graph, std::size_t i) const
{
    return head().roots[head().graphs[graph].firstRoot + i];
}

std::size_t Document::objectCount(std::size_t graph) const
{
    return head().graphs[graph + 1].firstObject - head().graphs[graph].firstObject;
}

std::size_t Document::graphOf(std::size_t object) const
{
    return head().graphOf(object, graphCount());
}

Text Document::objectText(std::size_t object, int which) const
{
    ModelParts::Place const place = m_parts.locate(object);
    return text(place, place.model->objects[place.object].texts[which]);
}

std::size_t Document::metadataCount(std::size_t object) const
{
    ModelParts::Place const place = m_parts.locate(object);
    Column<ObjectRecord> const &objects = place.model->objects;
    // The next record is taken from the same model, not by locating object + 1: that object may
    // stand in another piece, whose pair numbers have nothing to do with these.
    return static_cast<std::size_t>(objects[place.object + 1].firstPair - objects[place.object].firstPair);
}

void Document::metadata(std::size_t object, std::size_t i, Text &key, Text &value) const
{
    ModelParts::Place const place = m_parts.locate(object);
    pair(place, place.model->pairs[place.model->objects[place.object].firstPair + i], key, value);
}

std::size_t Document::referenceCount(std::size_t object) const
{
    ModelParts::Place const place = m_parts.locate(object);
    Column<ObjectRecord> const &objects = place.model->objects;
    return static_cast<std::size_t>(objects[place.object + 1].firstEntry - objects[place.object].firstEntry);
}

Text Document::referenceType(std::size_t object, std::size_t entry) const
{
    // `this->` is needed because the parameter hides the method of the same name.
    Entry const e = this->entry(object, entry);
    return text(e.place, e.place.model->entries[e.index].type);
}

std::size_t Document::referenceIdCount(std::size_t object, std::size_t entry) const
{
    Entry const e = this->entry(object, entry);
    Column<EntryRecord> const &entries = e.place.model->entries;
    return static_cast<std::size_t>(entries[e.index + 1].firstId - entries[e.index].firstId);
}

// Gives the id as written in the document, not an object number; find() turns it into one, or into
// npos.
std::int32_t Document::referenceId(std::size_t object, std::size_t entry, std::size_t i) const
{
    Entry const e = this->entry(object, entry);
    return e.place.model->ids[e.place.model->entries[e.index].firstId + i];
}

std::size_t Document::relationshipCount(std::size_t object, std::size_t entry) const
{
    Entry const e = this->entry(object, entry);
    Column<EntryRecord> const &entries = e.place.model->entries;
    return static_cast<std::size_t>(entries[e.index + 1].firstRelationship - entries[e.index].firstRelationship);
}

std::int32_t Document::relationshipId(std::size_t object, std::size_t entry, std::size_t relationship) const
{
    Entry const e = this->entry(object, entry);
    Model const &model = *e.place.model;
    return model.relationships[model.entries[e.index].firstRelationship + relationship].id;
}

std::size_t Document::relationshipMetadataCount(std::size_t object, std::size_t entry, std::size_t relationship) const
{
    Entry const e = this->entry(object, entry);
    Model const &model = *e.place.model;
    EntryRecord const &record = model.entries[e.index];
    EntryRecord const &next = model.entries[e.index + 1];
    // A relationship's firstPair counts from its entry's firstPair, and relationships have no
    // closing record per entry, so the last one ends where the next entry's pairs begin. With an
    // entry at 20, relationships at 0 and 2 and the next entry at 25, the first has 22 - 20 = 2
    // pairs and the last 25 - 22 = 3.
    std::size_t const r = static_cast<std::size_t>(record.firstRelationship + relationship);
    std::uint64_t const begin = record.firstPair + model.relationships[r].firstPair;
    std::uint64_t const end =
        r + 1 < next.firstRelationship ? record.firstPair + model.relationships[r + 1].firstPair : next.firstPair;
    return static_cast<std::size_t>(end - begin);
}

void Document::relationshipMetadata(std::size_t object, std::size_t entry, std::size_t relationship, std::size_t i,
                                    Text &key, Text &value) const
{
    Entry const e = this->entry(object, entry);
    Model const &model = *e.place.model;
    EntryRecord const &record = model.entries[e.index];
    std::uint64_t const begin = record.firstPair
        + model.relationships[static_cast<std::size_t>(record.firstRelationship + relationship)].firstPair;
    pair(e.place, model.relationshipPairs[begin + i], key, value);
}

// Makes one flat array with a start per target, by walking all references twice. Both walks must
// drop the same repeats, or the places counted and the places filled would differ.
void Document::buildReferrers() const
{
    std::size_t const objects = objectCount();
    std::vector<std::uint64_t> start(objects + 1, 0);
    // Counted, then placed: each target's referrers in the order of the
    // file, an entry that names a target twice once.
    auto const eachUse = [&](auto use) {
        for (std::size_t object = 0; object < objects; ++object) {
            std::size_t const entries = referenceCount(object);
            for (std::size_t entry = 0; entry < entries; ++entry) {
                std::size_t const ids = referenceIdCount(object, entry);
                for (std::size_t i = 0; i < ids; ++i) {
                    // An id that names no object is only a note at loading, so it can turn up here
                    // and is skipped.
                    std::size_t const target = find(referenceId(object, entry, i));
                    if (target != npos)
                        use(target, Referrer{static_cast<std::uint32_t>(object), static_cast<std::uint32_t>(entry)});
                }
            }
        }
    };
    // The last referrer placed for each target, to drop repeats.
    std::vector<std::uint64_t> last(objects, UINT64_MAX);
    eachUse([&](std::size_t target, Referrer const &from) {
        // Comparing with the last key alone is enough, since an entry's ids are visited one after
        // another with no other entry between them.
        std::uint64_t const key = (std::uint64_t{from.object} << 32) | from.entry;
        if (last[target] != key) {
            last[target] = key;
            // Counts go one slot up, so that the sums below turn them into starts: counts of 2, 0,
            // 1 are held as 0, 2, 0, 1 and become 0, 2, 2, 3.
            ++start[target + 1];
        }
    });
    for (std::size_t i = 0; i < objects; ++i)
        start[i + 1] += start[i];
    std::vector<Referrer> referrers(static_cast<std::size_t>(start[objects]));
    std::vector<std::uint64_t> next(start.begin(), start.end() - 1);
    // Without this reset, a target's final key from the counting walk could match in the second
    // walk and its referrer be lost, as for any target with just one.
    std::fill(last.begin(), last.end(), UINT64_MAX);
    eachUse([&](std::size_t target, Referrer const &from) {
        std::uint64_t const key = (std::uint64_t{from.object} << 32) | from.entry;
        if (last[target] != key) {
            last[target] = key;
            referrers[static_cast<std::size_t>(next[target]++)] = from;
        }
    });
    // The members change only once both tables are complete, so an allocation that fails earlier
    // leaves them as they were.
    m_referrerStart = std::move(start);
    m_referrers = std::move(referrers);
}

void Document::referrers(std::size_t object, Referrer const *&first, std::size_t &count) const
{
    // The acquire pairs with the release below: a thread that sees the flag set also sees the
    // finished tables, and needs no lock. The second test stops a thread that waited for the lock
    // from building again.
    if (!m_referrersBuilt.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> const lock(m_referrersLock);
        if (!m_referrersBuilt.load(std::memory_order_relaxed)) {
            buildReferrers();
            m_referrersBuilt.store(true, std::memory_order_release);
        }
    }
    // The tables don't change once built, so the pointer holds for the document's life. With a
    // count of 0 it must not be read through.
    first = m_referrers.data() + m_referrerStart[object];
    count = static_cast<std::size_t>(m_referrerStart[object + 1] - m_referrerStart[object]);
}

// Notes count by their records alone, without the heap memory of their strings, and the referrer
// tables are not included.
std::size_t Document::indexBytes() const
{
    std::size_t models = 0;
    for (std::unique_ptr<Model> const &model : m_models)
        models += sizeof(Model) + model->decoded.bytes();
    for (std::unique_ptr<Pool> const &pool : m_pools)
        models += pool->bytes();
    return m_ids.bytes() + models + m_notes.size() * sizeof(Finding);
}

} // namespace velmarin::quillmesh::designdescription::loader
