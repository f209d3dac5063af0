#include "Commands.h"
#include "JsonPointer.h"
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
    std::fprintf(out, "%s: %s\n", shownLine(file).c_str(), counted(size, "byte", "bytes").c_str());
    std::fprintf(out, "description %s, name %s, current version %s\n", shown(facts.descriptionId).c_str(),
                 shown(facts.descriptionName).c_str(), shown(facts.currentVersion).c_str());
    std::uint64_t roots = 0;
    for (Facts::Graph const &graph : facts.graphs)
        roots += graph.roots.size();
    std::fprintf(out, "%s, %s, %s, %s, %s, %s\n", counted(facts.graphs.size(), "design graph", "design graphs").c_str(),
                 counted(facts.objects.size(), "design object", "design objects").c_str(),
                 counted(roots, "root", "roots").c_str(),
                 counted(facts.edges.size(), "reference", "references").c_str(),
                 counted(facts.relationships, "relationship", "relationships").c_str(),
                 counted(facts.metadataPairs, "metadata pair", "metadata pairs").c_str());
    for (std::size_t g = 0; g < facts.graphs.size(); ++g) {
        Facts::Graph const &graph = facts.graphs[g];
        std::fprintf(out, "  graph %zu: created %s by %s, %s, %s\n", g, shown(graph.creationDate).c_str(),
                     shown(graph.creatingService).c_str(),
                     counted(graph.objectCount, "design object", "design objects").c_str(),
                     counted(graph.roots.size(), "root", "roots").c_str());
    }
    std::map<std::string_view, std::uint64_t> types;
    for (Facts::Edge const &edge : facts.edges)
        ++types[edge.type];
    if (!types.empty()) {
        std::fprintf(out, "references by type:\n");
        for (auto const &[type, count] : mostUsed(types, types.size()))
            std::fprintf(out, "  %s %s\n", shown(type).c_str(), grouped(count).c_str());
    }
    if (!facts.metadataKeys.empty()) {
        std::map<std::string_view, std::uint64_t> const keys(facts.metadataKeys.begin(), facts.metadataKeys.end());
        std::size_t const limit = 10;
        std::fprintf(out, "metadata keys most used%s:\n",
                     keys.size() > limit ? (" (10 of " + grouped(keys.size()) + ")").c_str() : "");
        for (auto const &[key, count] : mostUsed(keys, limit))
            std::fprintf(out, "  %s %s\n", shown(key).c_str(), grouped(count).c_str());
    }
}

int show(std::string const &file)
{
    Input bytes;
    CutShortGuard guard;
    Facts facts;
    int status = 0;
    if (!loadChecked(file, bytes, guard, facts, status))
        return status;
    writeSummary(stdout, file, bytes.size(), facts);
    return 0;
}

} // namespace ddtool
