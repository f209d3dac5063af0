#ifndef DESIGNDESCRIPTION_SRC_LOADER_BATCHES_H
#define DESIGNDESCRIPTION_SRC_LOADER_BATCHES_H

#include "Needles.h"
#include "Parallel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// Byte sequences of the library's layout, by which a document it wrote is
// cut into pieces to be read apart. None of the first four can stand whole
// inside a text, since each holds a quote that a text would escape; in a
// document of the library's layout each stands only where named. The
// document's end is only looked for at the end. Wherever they are found,
// the pieces they cut must each read clean, or the document is read whole.
namespace marker {
inline constexpr std::string_view arrayStart = R"("designObjects":[)";
inline constexpr std::string_view nextGraph = R"(]},{"creationDate":")";
inline constexpr std::string_view nextObject = R"(},{"id":)";
inline constexpr std::string_view versionMember = R"(,"version":)";
inline constexpr std::string_view documentEnd = "]}]}}";
} // namespace marker

// A range of the file's bytes.
struct Cut {
    std::size_t begin;
    std::size_t end;
};

// A run of design objects of one graph, cut between two objects: from the
// first's '{' to the last's '}'.
struct BatchPlace {
    std::uint32_t graph;
    std::size_t begin;
    std::size_t end;
};

// Each graph's "designObjects" between its brackets, in `cuts`; false
// where a graph's end is not found. On several threads the markers are
// found all at once, in parts; on one, each from where the last was found,
// so that every byte is searched once, for one marker.
bool graphCuts(std::string_view text, unsigned jobs, std::vector<Cut> &cuts);

// Each graph's design objects in batches, each ending with the first object
// past `size` bytes, or with its graph; false where a graph's objects do
// not start as the library writes them.
bool planBatches(std::string_view text, std::vector<Cut> const &cuts, std::size_t size,
                 std::vector<BatchPlace> &batches);

// A design object's start, past `{"id":`: an integer, then "version"
// (a relationship has "metadata" there).
bool objectFollows(std::string_view text, std::size_t at);

// Where `needle` starts in [begin, end) of `text`, in order, sorted by
// `kind(at)` into two lists (0 and 1): the range searched in parts by up
// to `jobs` threads.
template <typename Kind>
std::array<std::vector<std::size_t>, 2> findAll(std::string_view text, std::size_t begin, std::size_t end,
                                                std::string_view needle, unsigned jobs, Kind kind)
{
    constexpr std::size_t leastPart = std::size_t{4} << 20;
    unsigned const parts = threadsFor(jobs, end - begin, leastPart);
    std::size_t const part = (end - begin) / parts + 1;
    std::vector<std::array<std::vector<std::size_t>, 2>> found(parts);
    forEachItem(parts, parts, [&](std::size_t, std::size_t i) {
        std::size_t const from = begin + i * part;
        std::size_t const to = std::min(end, from + part);
        forEachPlace(text, from, to, needle, [&](std::size_t at) { found[i][kind(at) ? 1 : 0].push_back(at); });
        return true;
    });
    std::array<std::vector<std::size_t>, 2> all;
    for (std::size_t k = 0; k < 2; ++k) {
        for (auto const &some : found)
            all[k].insert(all[k].end(), some[k].begin(), some[k].end());
    }
    return all;
}

} // namespace velmarin::quillmesh::designdescription::loader

#endif
