#include "PieceCheck.h"

#include "DocumentReader.h"
#include "Parallel.h"
#include "ReferenceCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace ddtool {

namespace {

// Byte sequences of the library's layout. None can stand inside a text,
// since each holds a quote that a text would escape; in a document of the
// library's layout each stands only where named.
constexpr std::string_view arrayStart = R"("designObjects":[)";
constexpr std::string_view nextGraph = R"(]},{"creationDate":")";
constexpr std::string_view nextObject = R"(},{"id":)";
constexpr std::string_view documentEnd = "]}]}}";
constexpr std::size_t batchBytes = std::size_t{1} << 20;

// A design object's start, past `{"id":`: an integer, then "version"
// (a relationship has "metadata" there).
bool objectFollows(std::string_view text, std::size_t at)
{
    std::size_t i = at;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::size_t const digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i != digits && text.compare(i, 11, R"(,"version":)") == 0;
}

// The bytes of one graph's "designObjects" between its brackets.
struct Cut {
    std::size_t begin;
    std::size_t end;
};

// A batch's offsets, from its copy's to the file's.
void shiftOffsets(Facts &facts, std::int64_t shift)
{
    for (Facts::ObjectId &id : facts.objectIds)
        id.offset = static_cast<std::uint32_t>(id.offset + shift);
    for (Facts::IdUse &use : facts.idUses)
        use.offset = static_cast<std::uint32_t>(use.offset + shift);
}

// Where `needle` next stands in `text` from `from`, or npos. memmem skips
// ahead by the needle's bytes, where a search by its first byte would stop
// at every quote.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from)
{
    if (from >= text.size())
        return std::string_view::npos;
    void const *const at = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return at == nullptr ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<char const *>(at) - text.data());
}

bool clean(ReadResult const &read, Findings const &findings)
{
    return !read.stopped && !read.needsScan && findings.all().empty();
}

// A run of design objects of one graph, cut between two objects, and what
// reading it found. Batches are read in any order, each alone; their facts
// are joined in the file's order afterwards.
struct Batch {
    std::uint32_t graph;
    std::size_t begin;
    std::size_t end;
    Facts facts;
    std::uint32_t objects = 0;
};

// Copies a batch, wrapped in brackets, into a buffer of the reader's and
// reads it; false when it has anything to say.
bool readBatch(std::string_view text, Batch &batch, simdjson::ondemand::parser &parser, simdjson::padded_string &buffer)
{
    std::size_t const length = batch.end - batch.begin;
    if (buffer.size() < length + 2)
        buffer = simdjson::padded_string(length + 2 + batchBytes / 4);
    char *const into = buffer.data();
    into[0] = '[';
    std::memcpy(into + 1, text.data() + batch.begin, length);
    into[length + 1] = ']';
    // A padded string holds its padding past its size.
    simdjson::padded_string_view const view(into, length + 2, buffer.size() + simdjson::SIMDJSON_PADDING);
    Findings findings;
    ReadResult const read = readObjects(parser, view, batch.graph, 0, findings, batch.facts);
    if (!clean(read, findings))
        return false;
    shiftOffsets(batch.facts, static_cast<std::int64_t>(batch.begin) - 1);
    batch.objects = read.objects;
    return true;
}

// Every batch read, by `jobs` threads with a parser each; false when one
// had anything to say.
bool readBatches(std::string_view text, std::vector<Batch> &batches, unsigned jobs)
{
    struct Reader {
        simdjson::ondemand::parser parser;
        simdjson::padded_string buffer;
    };
    std::vector<Reader> readers(std::min<std::size_t>(jobs, std::max<std::size_t>(1, batches.size())));
    return forEachItem(static_cast<unsigned>(readers.size()), batches.size(), [&](std::size_t worker, std::size_t i) {
        return readBatch(text, batches[i], readers[worker].parser, readers[worker].buffer);
    });
}

// Where `needle` stands in `text`, in order: the text searched in parts by
// up to `jobs` threads, each part's search running on past its end by the
// needle's length less a byte.
std::vector<std::size_t> findAll(std::string_view text, std::string_view needle, unsigned jobs)
{
    constexpr std::size_t leastPart = std::size_t{16} << 20;
    unsigned const parts = threadsFor(jobs, text.size(), leastPart);
    std::size_t const part = text.size() / parts + 1;
    std::vector<std::vector<std::size_t>> found(parts);
    forEachItem(parts, parts, [&](std::size_t, std::size_t i) {
        std::size_t const begin = i * part;
        std::size_t const end = std::min(text.size(), begin + part);
        std::string_view const searched = text.substr(0, std::min(text.size(), end + needle.size() - 1));
        for (std::size_t at = find(searched, needle, begin); at != std::string_view::npos && at < end;
             at = find(searched, needle, at + 1))
            found[i].push_back(at);
        return true;
    });
    std::vector<std::size_t> all;
    for (std::vector<std::size_t> const &some : found)
        all.insert(all.end(), some.begin(), some.end());
    return all;
}

// The first of `positions` at or after `from`, or npos.
std::size_t firstFrom(std::vector<std::size_t> const &positions, std::size_t from)
{
    auto const at = std::lower_bound(positions.begin(), positions.end(), from);
    return at == positions.end() ? std::string_view::npos : *at;
}

// The batches' facts after the skeleton's, in the file's order, each
// object numbered within its graph; a batch's memory goes once joined.
void joinBatches(std::vector<Batch> &batches, Facts &facts)
{
    std::size_t objectIds = facts.objectIds.size();
    std::size_t idUses = facts.idUses.size();
    for (Batch const &batch : batches) {
        objectIds += batch.facts.objectIds.size();
        idUses += batch.facts.idUses.size();
    }
    facts.objectIds.reserve(objectIds);
    facts.idUses.reserve(idUses);
    std::uint32_t graph = 0;
    std::uint32_t first = 0;
    for (Batch &batch : batches) {
        if (batch.graph != graph) {
            graph = batch.graph;
            first = 0;
        }
        for (Facts::ObjectId id : batch.facts.objectIds) {
            id.object += first;
            facts.objectIds.push_back(id);
        }
        for (Facts::IdUse use : batch.facts.idUses) {
            use.object += first;
            facts.idUses.push_back(use);
        }
        facts.relationships += batch.facts.relationships;
        facts.metadataPairs += batch.facts.metadataPairs;
        first += batch.objects;
        batch.facts = Facts();
    }
}

} // namespace

bool checkInPieces(simdjson::padded_string_view bytes, Findings &findings, Facts &facts, unsigned jobs)
{
    std::string_view const text(bytes.data(), bytes.length());
    std::vector<std::size_t> const arrayStarts = findAll(text, arrayStart, jobs);
    std::vector<std::size_t> const nextGraphs = findAll(text, nextGraph, jobs);
    std::vector<Cut> cuts;
    for (std::size_t from = 0;;) {
        std::size_t const at = firstFrom(arrayStarts, from);
        if (at == std::string_view::npos)
            break;
        std::size_t const begin = at + arrayStart.size();
        // The graph ends where the next begins, or the last with the
        // document. Should either be found elsewhere in a document of
        // another layout, a piece will not read.
        std::size_t const graphEnd = firstFrom(nextGraphs, begin);
        std::size_t end = 0;
        if (graphEnd != std::string_view::npos)
            end = graphEnd;
        else if (text.size() >= begin + documentEnd.size()
                 && text.substr(text.size() - documentEnd.size()) == documentEnd)
            end = text.size() - documentEnd.size();
        else
            return false;
        cuts.push_back({begin, end});
        from = end;
    }

    // The document without its design objects.
    std::string skeleton;
    skeleton.reserve(text.size() / 64 + 1024);
    std::size_t kept = 0;
    for (Cut const &cut : cuts) {
        skeleton.append(text, kept, cut.begin - kept);
        kept = cut.end;
    }
    skeleton.append(text, kept, std::string_view::npos);
    {
        simdjson::padded_string const padded(skeleton);
        ReadResult const read = readDocument(padded, findings, facts);
        if (!clean(read, findings) || facts.objectIds.size() != 0)
            return false;
        // The roots' offsets, from the skeleton's to the file's.
        for (Facts::IdUse &use : facts.idUses) {
            std::uint64_t removed = 0;
            for (Cut const &cut : cuts) {
                if (cut.begin - removed > use.offset)
                    break;
                removed += cut.end - cut.begin;
            }
            use.offset = static_cast<std::uint32_t>(use.offset + removed);
        }
    }

    // Each graph's design objects, in batches cut between two objects.
    std::vector<Batch> batches;
    for (std::uint32_t graph = 0; graph < cuts.size(); ++graph) {
        Cut const &cut = cuts[graph];
        if (cut.begin == cut.end)
            continue;
        if (text.compare(cut.begin, 6, R"({"id":)") != 0)
            return false;
        for (std::size_t start = cut.begin; start < cut.end;) {
            // The batch ends at the first object boundary past its size, or
            // with the array.
            std::size_t end = cut.end;
            for (std::size_t at = find(text, nextObject, start + std::min(batchBytes, cut.end - start));
                 at != std::string_view::npos && at < cut.end; at = find(text, nextObject, at + 1)) {
                if (objectFollows(text, at + nextObject.size())) {
                    end = at + 1;
                    break;
                }
            }
            batches.push_back({graph, start, end, Facts(), 0});
            // The next batch starts past the comma.
            start = end + 1;
        }
    }
    if (!readBatches(text, batches, jobs))
        return false;
    joinBatches(batches, facts);
    checkReferences(facts, findings);
    return true;
}

} // namespace ddtool
