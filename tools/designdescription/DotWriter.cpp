#include "Commands.h"
#include "JsonPointer.h"
#include "Report.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ddtool {

namespace {

// A DOT string, quotes included, that shows the text as it is: quotes and
// backslashes escaped, line ends as DOT's "\n", tabs as spaces, other
// control characters left out.
std::string dotString(std::string_view text)
{
    std::string out = "\"";
    for (char const c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out.push_back(' ');
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string nodeName(std::int32_t id)
{
    return "\"o" + std::to_string(id) + "\"";
}

std::string label(Facts::Object const &object)
{
    if (!object.displayName.empty())
        return unescapeJson(object.displayName);
    if (!object.relativePath.empty())
        return unescapeJson(object.relativePath);
    return "id " + std::to_string(object.id);
}

} // namespace

void writeDot(std::FILE *out, Facts const &facts, DrawOptions const &options, std::string &leftOut)
{
    leftOut.clear();
    std::vector<Facts::Object> const &objects = facts.objects;
    std::unordered_map<std::int32_t, std::uint32_t> indexOf;
    indexOf.reserve(objects.size());
    for (std::uint32_t i = 0; i < objects.size(); ++i)
        indexOf.emplace(objects[i].id, i);

    // The objects that may be drawn: those of one graph, or all.
    auto const eligible = [&](std::uint32_t i) { return !options.oneGraph || objects[i].graph == options.graph; };
    std::uint64_t candidates = 0;
    for (std::uint32_t i = 0; i < objects.size(); ++i)
        candidates += eligible(i) ? 1 : 0;

    // Neighbours either way along references, for the nearest ones.
    std::vector<std::vector<std::uint32_t>> neighbours(objects.size());
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        for (std::uint32_t e = objects[i].firstEdge; e < objects[i].firstEdge + objects[i].edgeCount; ++e) {
            auto const found = indexOf.find(facts.edges[e].to);
            if (found == indexOf.end() || found->second == i)
                continue;
            neighbours[i].push_back(found->second);
            neighbours[found->second].push_back(i);
        }
    }

    // Roots first, then their nearest neighbours, breadth first; then the
    // rest in the order of the document, while there is room.
    std::vector<bool> drawn(objects.size(), false);
    std::vector<bool> isRoot(objects.size(), false);
    std::uint64_t count = 0;
    std::deque<std::uint32_t> queue;
    auto const take = [&](std::uint32_t i) {
        if (drawn[i] || !eligible(i) || count >= options.maxObjects)
            return;
        drawn[i] = true;
        ++count;
        queue.push_back(i);
    };
    auto const spread = [&] {
        while (!queue.empty() && count < options.maxObjects) {
            std::uint32_t const i = queue.front();
            queue.pop_front();
            for (std::uint32_t const n : neighbours[i])
                take(n);
        }
        queue.clear();
    };
    for (Facts::Graph const &graph : facts.graphs) {
        for (std::int32_t const root : graph.roots) {
            auto const found = indexOf.find(root);
            if (found != indexOf.end()) {
                isRoot[found->second] = true;
                take(found->second);
            }
        }
    }
    spread();
    for (std::uint32_t i = 0; i < objects.size() && count < options.maxObjects; ++i) {
        take(i);
        spread();
    }

    std::fprintf(out, "digraph %s {\n", dotString(unescapeJson(facts.descriptionName)).c_str());
    std::fprintf(out, "  graph [rankdir=LR, fontname=\"Helvetica\", labelloc=b];\n");
    std::fprintf(out, "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n");
    std::fprintf(out, "  edge [fontname=\"Helvetica\", fontsize=10];\n");
    for (std::size_t g = 0; g < facts.graphs.size(); ++g) {
        if (options.oneGraph && g != options.graph)
            continue;
        Facts::Graph const &graph = facts.graphs[g];
        std::string title = "graph " + std::to_string(g);
        if (!graph.creatingService.empty())
            title += ": " + unescapeJson(graph.creatingService);
        title += ", " + unescapeJson(graph.creationDate);
        std::fprintf(out, "  subgraph \"cluster_%zu\" {\n    label=%s;\n", g, dotString(title).c_str());
        for (std::uint32_t i = graph.firstObject; i < graph.firstObject + graph.objectCount; ++i) {
            if (!drawn[i])
                continue;
            // Roots have a double, bold frame.
            std::fprintf(out, "    %s [label=%s%s];\n", nodeName(objects[i].id).c_str(),
                         dotString(label(objects[i])).c_str(), isRoot[i] ? ", peripheries=2, penwidth=2" : "");
        }
        std::fprintf(out, "  }\n");
    }
    // References between drawn objects, and to ids that no object of the
    // document has, drawn as dashed boxes.
    std::uint64_t edgesDrawn = 0;
    std::set<std::int32_t> missing;
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        if (!drawn[i])
            continue;
        for (std::uint32_t e = objects[i].firstEdge; e < objects[i].firstEdge + objects[i].edgeCount; ++e) {
            Facts::Edge const &edge = facts.edges[e];
            auto const found = indexOf.find(edge.to);
            if (found == indexOf.end())
                missing.insert(edge.to);
            else if (!drawn[found->second])
                continue;
            std::fprintf(out, "  %s -> %s [label=%s];\n", nodeName(objects[i].id).c_str(), nodeName(edge.to).c_str(),
                         dotString(unescapeJson(edge.type)).c_str());
            ++edgesDrawn;
        }
    }
    for (std::int32_t const id : missing)
        std::fprintf(out, "  %s [label=%s, style=dashed];\n", nodeName(id).c_str(),
                     dotString("id " + std::to_string(id) + ", not in the document").c_str());
    std::uint64_t edgesAll = 0;
    for (std::uint32_t i = 0; i < objects.size(); ++i)
        edgesAll += eligible(i) ? objects[i].edgeCount : 0;
    if (count < candidates) {
        leftOut = std::to_string(count) + " of " + std::to_string(candidates)
            + " design objects drawn, the roots and their nearest neighbours; " + std::to_string(candidates - count)
            + (candidates - count == 1 ? " object and " : " objects and ") + std::to_string(edgesAll - edgesDrawn)
            + (edgesAll - edgesDrawn == 1 ? " reference left out" : " references left out");
        std::fprintf(out, "  label=%s;\n", dotString(leftOut).c_str());
    }
    std::fprintf(out, "}\n");
}

int dot(std::string const &file, DrawOptions const &options)
{
    Input bytes;
    CutShortGuard guard;
    Facts facts;
    int status = 0;
    if (!loadChecked(file, bytes, guard, facts, status))
        return status;
    if (options.oneGraph && options.graph >= facts.graphs.size()) {
        std::fprintf(stderr, "%s: no graph %llu; the document has %zu\n", shownLine(file).c_str(),
                     static_cast<unsigned long long>(options.graph), facts.graphs.size());
        return 2;
    }
    std::string leftOut;
    writeDot(stdout, facts, options, leftOut);
    if (!leftOut.empty())
        std::fprintf(stderr, "%s: %s; --max-objects=N draws more\n", shownLine(file).c_str(), leftOut.c_str());
    return 0;
}

} // namespace ddtool
