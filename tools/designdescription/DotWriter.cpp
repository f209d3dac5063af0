#include "Commands.h"
#include "LoaderRules.h"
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

std::string nodeName(std::int32_t id)
{
    return "\"o" + std::to_string(id) + "\"";
}

std::string label(Facts::Object const &object, DrawOptions const &options)
{
    std::string text;
    if (!object.displayName.empty())
        text = unescapeJson(object.displayName);
    else if (!object.relativePath.empty())
        text = unescapeJson(object.relativePath);
    else
        text = "id " + std::to_string(object.id);
    if (options.metadata)
        text += "\nversion " + std::to_string(object.version);
    return text;
}

// The reference's type, and with --metadata its relationship's pairs, a
// line each.
std::string edgeLabel(Facts const &facts, Facts::Edge const &edge, DrawOptions const &options)
{
    std::string text = unescapeJson(edge.type);
    if (options.metadata) {
        for (std::uint32_t p = edge.firstPair; p < edge.firstPair + edge.pairCount; ++p) {
            auto const &[key, value] = facts.relationshipPairs[p];
            text += "\n" + unescapeJson(key) + ": " + unescapeJson(value);
        }
    }
    return text;
}

} // namespace

void writeDot(std::FILE *out, Facts const &facts, DrawOptions const &options, std::string &leftOut,
              std::string *elsewhereNote)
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

    // Texts of any length, so put and not printf.
    put(out, "digraph " + dotString(unescapeJson(facts.descriptionName)) + " {\n");
    // A title stands on top, what is said of the drawing alone at the foot.
    put(out,
        std::string("  graph [rankdir=LR, fontname=\"Helvetica\", labelloc=") + (options.metadata ? "t" : "b")
            + "];\n");
    put(out, "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n");
    put(out, "  edge [fontname=\"Helvetica\", fontsize=10];\n");
    for (std::size_t g = 0; g < facts.graphs.size(); ++g) {
        if (options.oneGraph && g != options.graph)
            continue;
        Facts::Graph const &graph = facts.graphs[g];
        std::string title = "graph " + std::to_string(g);
        if (!graph.creatingService.empty())
            title += ": " + unescapeJson(graph.creatingService);
        title += ", " + unescapeJson(graph.creationDate);
        put(out, "  subgraph \"cluster_" + std::to_string(g) + "\" {\n    label=" + dotString(title) + ";\n");
        for (std::uint32_t i = graph.firstObject; i < graph.firstObject + graph.objectCount; ++i) {
            if (!drawn[i])
                continue;
            // Roots have a double, bold frame.
            put(out,
                "    " + nodeName(objects[i].id) + " [label=" + dotString(label(objects[i], options))
                    + (isRoot[i] ? ", peripheries=2, penwidth=2" : "") + "];\n");
        }
        put(out, "  }\n");
    }
    // References between drawn objects, to objects of the graphs not drawn
    // (small dotted boxes that name their graph), and to ids that no object
    // of the document has (dashed boxes).
    std::uint64_t edgesDrawn = 0;
    std::uint64_t edgesElsewhere = 0;
    std::set<std::int32_t> missing;
    std::set<std::uint32_t> elsewhere;
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        if (!drawn[i])
            continue;
        for (std::uint32_t e = objects[i].firstEdge; e < objects[i].firstEdge + objects[i].edgeCount; ++e) {
            Facts::Edge const &edge = facts.edges[e];
            auto const found = indexOf.find(edge.to);
            if (found == indexOf.end()) {
                missing.insert(edge.to);
            } else if (!eligible(found->second)) {
                elsewhere.insert(found->second);
                ++edgesElsewhere;
            } else if (!drawn[found->second]) {
                continue;
            }
            put(out,
                "  " + nodeName(objects[i].id) + " -> " + nodeName(edge.to)
                    + " [label=" + dotString(edgeLabel(facts, edge, options)) + "];\n");
            ++edgesDrawn;
        }
    }
    for (std::uint32_t const i : elsewhere)
        put(out,
            "  " + nodeName(objects[i].id)
                + " [label=" + dotString(label(objects[i], options) + "\nin graph " + std::to_string(objects[i].graph))
                + ", style=\"rounded,dotted\", fontsize=9, margin=\"0.05,0.02\"];\n");
    for (std::int32_t const id : missing)
        put(out,
            "  " + nodeName(id) + " [label=" + dotString("id " + std::to_string(id) + ", not in the document")
                + ", style=dashed];\n");
    std::uint64_t edgesAll = 0;
    for (std::uint32_t i = 0; i < objects.size(); ++i)
        edgesAll += eligible(i) ? objects[i].edgeCount : 0;
    if (count < candidates) {
        leftOut = std::to_string(count) + " of " + std::to_string(candidates)
            + " design objects drawn, the roots and their nearest neighbours; " + std::to_string(candidates - count)
            + (candidates - count == 1 ? " object and " : " objects and ") + std::to_string(edgesAll - edgesDrawn)
            + (edgesAll - edgesDrawn == 1 ? " reference left out" : " references left out");
    }
    std::string otherGraphs;
    if (edgesElsewhere != 0) {
        otherGraphs = std::to_string(edgesElsewhere)
            + (edgesElsewhere == 1 ? " reference leads to an object of another graph, drawn as a small node marked "
                                     "with its graph"
                                   : " references lead to objects of other graphs, drawn as small nodes marked "
                                     "with their graph");
    }
    // The title first, then what is said of the drawing, a line each.
    std::string graphLabel = options.metadata ? unescapeJson(facts.descriptionName) : std::string();
    for (std::string const *line : {&leftOut, &otherGraphs}) {
        if (!line->empty())
            graphLabel += (graphLabel.empty() ? "" : "\n") + *line;
    }
    if (!graphLabel.empty())
        put(out, "  label=" + dotString(graphLabel) + ";\n");
    if (elsewhereNote != nullptr)
        *elsewhereNote = otherGraphs;
    put(out, "}\n");
}

int dot(std::string const &file, DrawOptions const &options)
{
    Input bytes;
    Facts facts;
    int status = 0;
    if (!loadChecked(file, bytes, facts, status))
        return status;
    if (options.oneGraph && options.graph >= facts.graphs.size()) {
        std::fprintf(stderr, "%s: no graph %llu; the document has %zu\n", shownLine(file).c_str(),
                     static_cast<unsigned long long>(options.graph), facts.graphs.size());
        return 2;
    }
    std::string leftOut;
    std::string otherGraphs;
    writeDot(stdout, facts, options, leftOut, &otherGraphs);
    if (!leftOut.empty())
        put(stderr, shownLine(file) + ": " + leftOut + "; --max-objects=N draws more\n");
    if (!otherGraphs.empty())
        put(stderr, shownLine(file) + ": " + otherGraphs + "\n");
    return 0;
}

} // namespace ddtool
