#include "ReferenceCheck.h"

#include <algorithm>
#include <string>

namespace ddtool {

namespace {

std::string graphPointer(std::uint32_t graph)
{
    return "/designDescription/designGraphs/" + std::to_string(graph);
}

std::string objectPointer(std::uint32_t graph, std::uint32_t object)
{
    return graphPointer(graph) + "/designObjects/" + std::to_string(object);
}

} // namespace

void checkReferences(Facts &facts, Findings &findings)
{
    auto &ids = facts.objectIds;
    std::sort(ids.begin(), ids.end(), [](Facts::ObjectId const &a, Facts::ObjectId const &b) {
        return a.id != b.id ? a.id < b.id : a.offset < b.offset;
    });
    for (std::size_t i = 1; i < ids.size(); ++i) {
        if (ids[i].id != ids[i - 1].id)
            continue;
        // Every later one names the first.
        std::size_t first = i - 1;
        while (first > 0 && ids[first - 1].id == ids[i].id)
            --first;
        findings.add(Severity::error, ids[i].offset, objectPointer(ids[i].graph, ids[i].object) + "/id",
                     "id " + std::to_string(ids[i].id) + " is given to another design object too, at "
                         + objectPointer(ids[first].graph, ids[first].object));
    }
    for (Facts::IdUse const &use : facts.idUses) {
        auto const found = std::lower_bound(ids.begin(), ids.end(), use.id,
                                            [](Facts::ObjectId const &o, std::int32_t id) { return o.id < id; });
        if (found != ids.end() && found->id == use.id)
            continue;
        std::string pointer = use.root ? graphPointer(use.graph) + "/rootIds/" + std::to_string(use.index)
                                       : objectPointer(use.graph, use.object) + "/references/"
                + std::to_string(use.entry) + "/ids/" + std::to_string(use.index);
        findings.add(Severity::note, use.offset, std::move(pointer),
                     "no design object in the document has id " + std::to_string(use.id));
    }
}

} // namespace ddtool
