#include "Batches.h"

#include "document/DocumentLayout.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

// The markers spell members of the library's layout; a renamed member stops
// the build here.
namespace layout = velmarin::quillmesh::designdescription::layout;
constexpr bool spells(std::string_view needle, std::size_t at, std::string_view name)
{
    return needle.substr(at, name.size()) == name && needle[at + name.size()] == '"';
}
static_assert(spells(marker::arrayStart, 1, layout::graph::designObjects));
static_assert(spells(marker::nextGraph, 5, layout::graph::creationDate));
static_assert(spells(marker::nextObject, 4, layout::object::id));
static_assert(spells(marker::versionMember, 2, layout::object::version));

// Where `needle` next stands in `text` from `from`, or npos, skipping ahead
// by the needle's bytes where a search by its first byte would stop at
// every comma.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from)
{
    if (from >= text.size())
        return std::string_view::npos;
#if defined(__GLIBC__)
    void const *const at = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return at == nullptr ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<char const *>(at) - text.data());
#else
    auto const at = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
#endif
}

// Where the first design object boundary `},{"id":` stands in
// [from, limit), or npos. It is found by the object's "version", which
// among the design objects only a metadata key "version" has besides, so
// that a long run of relationships, which begin with `{"id":` too, is
// passed over without a stop at each.
std::size_t nextObjectAt(std::string_view text, std::size_t from, std::size_t limit)
{
    for (std::size_t at = find(text, marker::versionMember, from); at != std::string_view::npos && at < limit;
         at = find(text, marker::versionMember, at + 1)) {
        std::size_t digits = at;
        while (digits > from && text[digits - 1] >= '0' && text[digits - 1] <= '9')
            --digits;
        std::size_t const id = digits > from && text[digits - 1] == '-' ? digits - 1 : digits;
        if (digits == at || id < from + marker::nextObject.size())
            continue;
        std::size_t const boundary = id - marker::nextObject.size();
        if (text.compare(boundary, marker::nextObject.size(), marker::nextObject) == 0)
            return boundary;
    }
    return std::string_view::npos;
}

// The first of `positions` at or after `from`, or npos.
std::size_t firstFrom(std::vector<std::size_t> const &positions, std::size_t from)
{
    auto const at = std::lower_bound(positions.begin(), positions.end(), from);
    return at == positions.end() ? std::string_view::npos : *at;
}

std::vector<std::size_t> placesOf(std::string_view text, std::string_view needle, unsigned jobs)
{
    return findAll(text, 0, text.size(), needle, jobs, [](std::size_t) { return false; })[0];
}

} // namespace

bool objectFollows(std::string_view text, std::size_t at)
{
    std::size_t i = at;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::size_t const digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i != digits && text.compare(i, marker::versionMember.size(), marker::versionMember) == 0;
}

bool graphCuts(std::string_view text, unsigned jobs, std::vector<Cut> &cuts)
{
    std::vector<std::size_t> arrayStarts;
    std::vector<std::size_t> nextGraphs;
    if (jobs > 1) {
        arrayStarts = placesOf(text, marker::arrayStart, jobs);
        nextGraphs = placesOf(text, marker::nextGraph, jobs);
    }
    auto const next = [&](std::vector<std::size_t> const &places, std::string_view needle, std::size_t from) {
        return jobs > 1 ? firstFrom(places, from) : firstPlace(text, from, text.size(), needle);
    };
    for (std::size_t from = 0;;) {
        std::size_t const at = next(arrayStarts, marker::arrayStart, from);
        if (at == std::string_view::npos)
            return true;
        std::size_t const begin = at + marker::arrayStart.size();
        // The graph ends where the next begins, or the last with the
        // document. Should either be found elsewhere in a document of
        // another layout, a piece will not read.
        std::size_t const graphEnd = next(nextGraphs, marker::nextGraph, begin);
        std::size_t end = 0;
        if (graphEnd != std::string_view::npos)
            end = graphEnd;
        else if (text.size() >= begin + marker::documentEnd.size()
                 && text.substr(text.size() - marker::documentEnd.size()) == marker::documentEnd)
            end = text.size() - marker::documentEnd.size();
        else
            return false;
        cuts.push_back({begin, end});
        from = end;
    }
}

bool planBatches(std::string_view text, std::vector<Cut> const &cuts, std::size_t size,
                 std::vector<BatchPlace> &batches)
{
    for (std::uint32_t graph = 0; graph < cuts.size(); ++graph) {
        Cut const &cut = cuts[graph];
        if (cut.begin == cut.end)
            continue;
        if (text.compare(cut.begin, 6, R"({"id":)") != 0)
            return false;
        for (std::size_t start = cut.begin; start < cut.end;) {
            // The batch ends at the first object boundary past its size, or
            // with the array.
            std::size_t const next = nextObjectAt(text, start + std::min(size, cut.end - start), cut.end);
            std::size_t const end = next == std::string_view::npos ? cut.end : next + 1;
            batches.push_back({graph, start, end});
            // The next batch starts past the comma.
            start = end + 1;
        }
    }
    return true;
}

} // namespace velmarin::quillmesh::designdescription::loader
