#include "Document.h"

#include "Facts.h"
#include "WholeCheck.h"

#include <new>
#include <thread>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

// The file's bytes are read in parts by as many threads as the command
// reads with (one a processor, at most 8): a large file reads at the speed
// of the storage, not of one thread's copies.
unsigned readingThreads()
{
    unsigned const processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : processors < 8 ? processors : 8;
}

// The errors of a document that another tool reformatted: its layout, not
// what it says.
bool layoutOnly(Kind kind)
{
    return kind == Kind::whitespace || kind == Kind::foreignEscape || kind == Kind::outOfOrder;
}

} // namespace

template <typename Fill>
std::unique_ptr<Document> Document::opening(Options const &options, OpenFailure &failure, Fill fill)
{
    failure = OpenFailure();
    try {
        std::unique_ptr<Document> document(new Document());
        if (!fill(document->m_bytes) || !document->load(options, failure))
            return nullptr;
        return document;
    } catch (std::bad_alloc const &) {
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
    return opening(options, failure, [&](Input &input) { return input.copy(bytes, size); });
}

bool Document::load(Options const &options, OpenFailure &failure)
{
    Facts facts;
    ReadOptions read;
    read.foreignBytesInTexts = true;
    read.model = &m_model;
    read.ids = &m_ids;
    read.lenient = options.lenient;
    Findings const findings = checkWhole(m_bytes.view(), facts, read, defaultMaxFindings, "");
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
    m_model.close();
    return true;
}

Text Document::text(std::size_t object, TextRef ref) const
{
    if (ref.spilled())
        return m_model.spilledTexts[ref.at];
    return Text{m_bytes.data() + m_model.objects[object].begin + ref.at, ref.size};
}

void Document::pair(std::size_t object, PairRef ref, Text &key, Text &value) const
{
    if (ref.spilled()) {
        SpilledPair const &spilled = m_model.spilledPairs[ref.at];
        key = spilled.key;
        value = spilled.value;
        return;
    }
    char const *const at = m_bytes.data() + m_model.objects[object].begin + ref.at;
    key = Text{at, ref.keySize};
    value = Text{at + ref.keySize + 3, ref.valueSize};
}

Text Document::graphText(std::size_t graph, int which) const
{
    GraphRecord const &record = m_model.graphs[graph];
    return which == 0 ? record.creationDate : record.creatingService;
}

std::size_t Document::rootCount(std::size_t graph) const
{
    return static_cast<std::size_t>(m_model.graphs[graph + 1].firstRoot - m_model.graphs[graph].firstRoot);
}

std::int32_t Document::root(std::size_t graph, std::size_t i) const
{
    return m_model.roots[m_model.graphs[graph].firstRoot + i];
}

std::size_t Document::objectCount(std::size_t graph) const
{
    return m_model.graphs[graph + 1].firstObject - m_model.graphs[graph].firstObject;
}

std::size_t Document::graphOf(std::size_t object) const
{
    return m_model.graphOf(object, graphCount());
}

Text Document::objectText(std::size_t object, int which) const
{
    return text(object, m_model.objects[object].texts[which]);
}

std::size_t Document::metadataCount(std::size_t object) const
{
    return static_cast<std::size_t>(m_model.objects[object + 1].firstPair - m_model.objects[object].firstPair);
}

void Document::metadata(std::size_t object, std::size_t i, Text &key, Text &value) const
{
    pair(object, m_model.pairs[m_model.objects[object].firstPair + i], key, value);
}

std::size_t Document::referenceCount(std::size_t object) const
{
    return static_cast<std::size_t>(m_model.objects[object + 1].firstEntry - m_model.objects[object].firstEntry);
}

Text Document::referenceType(std::size_t object, std::size_t entry) const
{
    return text(object, m_model.entries[entryIndex(object, entry)].type);
}

std::size_t Document::referenceIdCount(std::size_t object, std::size_t entry) const
{
    std::size_t const e = entryIndex(object, entry);
    return static_cast<std::size_t>(m_model.entries[e + 1].firstId - m_model.entries[e].firstId);
}

std::int32_t Document::referenceId(std::size_t object, std::size_t entry, std::size_t i) const
{
    return m_model.ids[m_model.entries[entryIndex(object, entry)].firstId + i];
}

std::size_t Document::relationshipCount(std::size_t object, std::size_t entry) const
{
    std::size_t const e = entryIndex(object, entry);
    return static_cast<std::size_t>(m_model.entries[e + 1].firstRelationship - m_model.entries[e].firstRelationship);
}

std::int32_t Document::relationshipId(std::size_t object, std::size_t entry, std::size_t relationship) const
{
    return m_model.relationships[relationshipIndex(object, entry, relationship)].id;
}

std::size_t Document::relationshipMetadataCount(std::size_t object, std::size_t entry, std::size_t relationship) const
{
    std::size_t const e = entryIndex(object, entry);
    std::size_t const r = relationshipIndex(object, entry, relationship);
    EntryRecord const &record = m_model.entries[e];
    std::uint64_t const begin = record.firstPair + m_model.relationships[r].firstPair;
    std::uint64_t const end = r + 1 < m_model.entries[e + 1].firstRelationship
        ? record.firstPair + m_model.relationships[r + 1].firstPair
        : m_model.entries[e + 1].firstPair;
    return static_cast<std::size_t>(end - begin);
}

void Document::relationshipMetadata(std::size_t object, std::size_t entry, std::size_t relationship, std::size_t i,
                                    Text &key, Text &value) const
{
    std::size_t const e = entryIndex(object, entry);
    std::size_t const r = relationshipIndex(object, entry, relationship);
    std::uint64_t const begin = m_model.entries[e].firstPair + m_model.relationships[r].firstPair;
    pair(object, m_model.relationshipPairs[begin + i], key, value);
}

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
        std::uint64_t const key = (std::uint64_t{from.object} << 32) | from.entry;
        if (last[target] != key) {
            last[target] = key;
            ++start[target + 1];
        }
    });
    for (std::size_t i = 0; i < objects; ++i)
        start[i + 1] += start[i];
    std::vector<Referrer> referrers(static_cast<std::size_t>(start[objects]));
    std::vector<std::uint64_t> next(start.begin(), start.end() - 1);
    std::fill(last.begin(), last.end(), UINT64_MAX);
    eachUse([&](std::size_t target, Referrer const &from) {
        std::uint64_t const key = (std::uint64_t{from.object} << 32) | from.entry;
        if (last[target] != key) {
            last[target] = key;
            referrers[static_cast<std::size_t>(next[target]++)] = from;
        }
    });
    m_referrerStart = std::move(start);
    m_referrers = std::move(referrers);
}

void Document::referrers(std::size_t object, Referrer const *&first, std::size_t &count) const
{
    if (!m_referrersBuilt.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> const lock(m_referrersLock);
        if (!m_referrersBuilt.load(std::memory_order_relaxed)) {
            buildReferrers();
            m_referrersBuilt.store(true, std::memory_order_release);
        }
    }
    first = m_referrers.data() + m_referrerStart[object];
    count = static_cast<std::size_t>(m_referrerStart[object + 1] - m_referrerStart[object]);
}

std::size_t Document::indexBytes() const
{
    return m_ids.bytes() + m_model.bytes() + m_notes.size() * sizeof(Finding);
}

} // namespace velmarin::quillmesh::designdescription::loader
