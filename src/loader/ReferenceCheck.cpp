#include "ReferenceCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

std::string graphPointer(std::uint32_t graph)
{
    return "/designDescription/designGraphs/" + std::to_string(graph);
}

std::string objectPointer(std::uint32_t graph, std::uint32_t object)
{
    return graphPointer(graph) + "/designObjects/" + std::to_string(object);
}

// The ids of the design objects as bits over their range, where that range
// is not much wider than the ids are many: a use is then looked up without
// a search, and the ids need no sorting unless one is given twice.
class IdBits {
public:
    explicit IdBits(Facts::Table<Facts::ObjectId> const &ids)
    {
        if (ids.empty())
            return;
        auto const [low, high] = std::minmax_element(
            ids.begin(), ids.end(), [](Facts::ObjectId const &a, Facts::ObjectId const &b) { return a.id < b.id; });
        std::uint64_t const range = static_cast<std::uint64_t>(std::int64_t{high->id} - low->id) + 1;
        if (range > std::uint64_t{64} * ids.size() + 4096)
            return;
        m_low = low->id;
        m_words.assign(range / 64 + 1, 0);
        for (Facts::ObjectId const &id : ids) {
            std::uint64_t const bit = static_cast<std::uint64_t>(std::int64_t{id.id} - m_low);
            std::uint64_t &word = m_words[bit / 64];
            std::uint64_t const mask = std::uint64_t{1} << (bit % 64);
            m_twice = m_twice || (word & mask) != 0;
            word |= mask;
        }
    }

    bool usable() const { return !m_words.empty(); }
    bool anyTwice() const { return m_twice; }
    bool has(std::int32_t id) const
    {
        std::int64_t const bit = std::int64_t{id} - m_low;
        if (bit < 0 || static_cast<std::uint64_t>(bit) / 64 >= m_words.size())
            return false;
        return (m_words[static_cast<std::uint64_t>(bit) / 64] >> (bit % 64) & 1) != 0;
    }

private:
    std::int32_t m_low = 0;
    bool m_twice = false;
    std::vector<std::uint64_t> m_words;
};

} // namespace

void checkReferences(Facts &facts, Findings &findings)
{
    auto &ids = facts.objectIds;
    IdBits const bits(ids);
    bool const sorted = !bits.usable() || bits.anyTwice();
    if (sorted) {
        std::sort(ids.begin(), ids.end(), [](Facts::ObjectId const &a, Facts::ObjectId const &b) {
            return a.id != b.id ? a.id < b.id : a.offset < b.offset;
        });
        // Every later one of a run names the first, which is kept as the
        // run goes: no walk back from each.
        std::size_t first = 0;
        for (std::size_t i = 1; i < ids.size(); ++i) {
            if (ids[i].id != ids[i - 1].id) {
                first = i;
                continue;
            }
            if (!findings.wanted(Kind::idTwice, ids[i].offset)) {
                findings.counted(Severity::error, Kind::idTwice, ids[i].offset);
                continue;
            }
            findings.add(Severity::error, Kind::idTwice, ids[i].offset,
                         objectPointer(ids[i].graph, ids[i].object) + "/id",
                         "id " + std::to_string(ids[i].id) + " is given to another design object too, at "
                             + objectPointer(ids[first].graph, ids[first].object));
        }
    }
    for (Facts::IdUse const &use : facts.idUses) {
        bool found = false;
        if (bits.usable()) {
            found = bits.has(use.id);
        } else {
            auto const at = std::lower_bound(ids.begin(), ids.end(), use.id,
                                             [](Facts::ObjectId const &o, std::int32_t id) { return o.id < id; });
            found = at != ids.end() && at->id == use.id;
        }
        if (found)
            continue;
        if (!findings.wanted(Kind::noSuchObject, use.offset)) {
            findings.counted(Severity::note, Kind::noSuchObject, use.offset);
            continue;
        }
        std::string pointer = use.root ? graphPointer(use.graph) + "/rootIds/" + std::to_string(use.index)
                                       : objectPointer(use.graph, use.object) + "/references/"
                + std::to_string(use.entry) + "/ids/" + std::to_string(use.index);
        findings.add(Severity::note, Kind::noSuchObject, use.offset, std::move(pointer),
                     "no design object in the document has id " + std::to_string(use.id));
    }
}

} // namespace velmarin::quillmesh::designdescription::loader
