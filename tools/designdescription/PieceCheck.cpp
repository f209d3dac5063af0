#include "PieceCheck.h"

#include "DocumentReader.h"
#include "ReferenceCheck.h"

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
constexpr std::size_t batchBytes = std::size_t{4} << 20;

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

// Offsets of the pieces, back to the file's.
void shiftOffsets(Facts &facts, std::size_t objectIdsFrom, std::size_t idUsesFrom, std::int64_t shift)
{
    for (std::size_t i = objectIdsFrom; i < facts.objectIds.size(); ++i)
        facts.objectIds[i].offset = static_cast<std::uint32_t>(facts.objectIds[i].offset + shift);
    for (std::size_t i = idUsesFrom; i < facts.idUses.size(); ++i)
        facts.idUses[i].offset = static_cast<std::uint32_t>(facts.idUses[i].offset + shift);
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

} // namespace

bool checkInPieces(simdjson::padded_string_view bytes, Findings &findings, Facts &facts)
{
    std::string_view const text(bytes.data(), bytes.length());
    std::vector<Cut> cuts;
    for (std::size_t from = 0;;) {
        std::size_t const at = find(text, arrayStart, from);
        if (at == std::string_view::npos)
            break;
        std::size_t const begin = at + arrayStart.size();
        // The graph ends where the next begins, or the last with the
        // document. Should either be found elsewhere in a document of
        // another layout, a piece will not read.
        std::size_t const graphEnd = find(text, nextGraph, begin);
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
    simdjson::ondemand::parser parser;
    simdjson::padded_string batch(batchBytes + 2);
    for (std::uint32_t graph = 0; graph < cuts.size(); ++graph) {
        Cut const &cut = cuts[graph];
        if (cut.begin == cut.end)
            continue;
        if (text.compare(cut.begin, 6, R"({"id":)") != 0)
            return false;
        std::uint32_t first = 0;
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
            std::size_t const length = end - start;
            if (batch.size() < length + 2)
                batch = simdjson::padded_string(length + 2 + batchBytes / 4);
            char *const into = batch.data();
            into[0] = '[';
            std::memcpy(into + 1, text.data() + start, length);
            into[length + 1] = ']';
            std::size_t const objectIds = facts.objectIds.size();
            std::size_t const idUses = facts.idUses.size();
            // A padded string holds its padding past its size.
            simdjson::padded_string_view const view(into, length + 2, batch.size() + simdjson::SIMDJSON_PADDING);
            ReadResult const read = readObjects(parser, view, graph, first, findings, facts);
            if (!clean(read, findings))
                return false;
            shiftOffsets(facts, objectIds, idUses, static_cast<std::int64_t>(start) - 1);
            first += read.objects;
            // The next batch starts past the comma.
            start = end + 1;
        }
    }
    checkReferences(facts, findings);
    return true;
}

} // namespace ddtool
