#include "Commands.h"
#include "LoaderRules.h"
#include "Report.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace ddtool {

namespace {

// A text of the document as a person reads it: quoted, with control
// characters escaped so that none reaches the terminal.
std::string shown(std::string_view raw)
{
    return jsonString(unescapeJson(raw));
}

// 1234567 as "1,234,567".
std::string grouped(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string counted(std::uint64_t n, char const *one, char const *many)
{
    return grouped(n) + " " + (n == 1 ? one : many);
}

// The most frequent first, then by name; at most `limit`.
std::vector<std::pair<std::string_view, std::uint64_t>>
mostUsed(std::map<std::string_view, std::uint64_t> const &counts, std::size_t limit)
{
    std::vector<std::pair<std::string_view, std::uint64_t>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](auto const &a, auto const &b) { return a.second > b.second; });
    if (sorted.size() > limit)
        sorted.resize(limit);
    return sorted;
}

} // namespace

void writeSummary(std::FILE *out, std::string const &file, std::size_t size, Facts const &facts)
{
    // Texts of any length, so put and not printf.
    put(out, shownLine(file) + ": " + counted(size, "byte", "bytes") + "\n");
    put(out,
        "description " + shown(facts.descriptionId) + ", name " + shown(facts.descriptionName) + ", current version "
            + shown(facts.currentVersion) + "\n");
    std::uint64_t roots = 0;
    for (Facts::Graph const &graph : facts.graphs)
        roots += graph.roots.size();
    put(out,
        counted(facts.graphs.size(), "design graph", "design graphs") + ", "
            + counted(facts.objects.size(), "design object", "design objects") + ", " + counted(roots, "root", "roots")
            + ", " + counted(facts.edges.size(), "reference", "references") + ", "
            + counted(facts.relationships, "relationship", "relationships") + ", "
            + counted(facts.metadataPairs, "metadata pair", "metadata pairs") + "\n");
    for (std::size_t g = 0; g < facts.graphs.size(); ++g) {
        Facts::Graph const &graph = facts.graphs[g];
        put(out,
            "  graph " + std::to_string(g) + ": created " + shown(graph.creationDate) + " by "
                + shown(graph.creatingService) + ", " + counted(graph.objectCount, "design object", "design objects")
                + ", " + counted(graph.roots.size(), "root", "roots") + "\n");
    }
    std::map<std::string_view, std::uint64_t> types;
    for (Facts::Edge const &edge : facts.edges)
        ++types[edge.type];
    if (!types.empty()) {
        put(out, "references by type:\n");
        for (auto const &[type, count] : mostUsed(types, types.size()))
            put(out, "  " + shown(type) + " " + grouped(count) + "\n");
    }
    if (!facts.metadataKeys.empty()) {
        std::map<std::string_view, std::uint64_t> const keys(facts.metadataKeys.begin(), facts.metadataKeys.end());
        std::size_t const limit = 10;
        put(out,
            std::string("metadata keys most used")
                + (keys.size() > limit ? " (10 of " + grouped(keys.size()) + ")" : std::string()) + ":\n");
        for (auto const &[key, count] : mostUsed(keys, limit))
            put(out, "  " + shown(key) + " " + grouped(count) + "\n");
    }
}

int show(std::string const &file)
{
    Input bytes;
    Facts facts;
    int status = 0;
    if (!loadChecked(file, bytes, facts, status))
        return status;
    writeSummary(stdout, file, bytes.size(), facts);
    return 0;
}

} // namespace ddtool
