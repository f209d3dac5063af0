#include "ReferenceCheck.h"

#include "JsonCursor.h"
#include "Parallel.h"

#include "document/DocumentLayout.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

namespace layout = velmarin::quillmesh::designdescription::layout;

namespace {

std::string graphPointer(std::uint32_t graph)
{
    return "/designDescription/designGraphs/" + std::to_string(graph);
}

// The ids, then the uses, of `source`: objectCount(), objectId(i),
// objectOffset(i) and objectPointer(i); forEachUse(use) calls
// use(id, place) for each id that names an object, `place` giving its
// offset() and pointer() when asked; allFound(index) may tell beforehand
// that every one is among the objects, where no walk in order is needed.
template <typename Source>
void checkIds(Source &source, Findings &findings, IdIndex &index)
{
    index.build(
        source.objectCount(), [&](std::size_t i) { return source.objectId(i); },
        [&](std::size_t later, std::size_t first) {
            std::uint64_t const offset = source.objectOffset(later);
            if (!findings.wanted(Kind::idTwice, offset)) {
                findings.counted(Severity::error, Kind::idTwice, offset);
                return;
            }
            findings.add(Severity::error, Kind::idTwice, offset, source.objectPointer(later) + "/id",
                         "id " + std::to_string(source.objectId(later)) + " is given to another design object too, at "
                             + source.objectPointer(first));
        });
    if (source.allFound(index))
        return;
    source.forEachUse([&](std::int32_t id, auto &place) {
        if (index.find(id) != IdIndex::npos)
            return;
        std::uint64_t const offset = place.offset();
        if (!findings.wanted(Kind::noSuchObject, offset)) {
            findings.counted(Severity::note, Kind::noSuchObject, offset);
            return;
        }
        findings.add(Severity::note, Kind::noSuchObject, offset, place.pointer(),
                     "no design object in the document has id " + std::to_string(id));
    });
}

// The command's record: every place kept as it was read.
class FactsSource {
public:
    explicit FactsSource(Facts &facts)
        : m_facts(facts)
    {
        // In the order of the file, so that of two objects of one id the
        // one first indexed is the one that stands first.
        auto &ids = m_facts.objectIds;
        auto const byOffset = [](Facts::ObjectId const &a, Facts::ObjectId const &b) { return a.offset < b.offset; };
        if (!std::is_sorted(ids.begin(), ids.end(), byOffset))
            std::sort(ids.begin(), ids.end(), byOffset);
    }

    bool allFound(IdIndex const &) const { return false; }
    std::size_t objectCount() const { return m_facts.objectIds.size(); }
    std::int32_t objectId(std::size_t i) const { return m_facts.objectIds[i].id; }
    std::uint64_t objectOffset(std::size_t i) const { return m_facts.objectIds[i].offset; }
    std::string objectPointer(std::size_t i) const
    {
        return loader::objectPointer(m_facts.objectIds[i].graph, m_facts.objectIds[i].object);
    }

    template <typename Use>
    void forEachUse(Use use) const
    {
        for (Facts::IdUse const &u : m_facts.idUses) {
            struct Place {
                Facts::IdUse const &u;
                std::uint64_t offset() const { return u.offset; }
                std::string pointer() const
                {
                    return u.root ? graphPointer(u.graph) + "/rootIds/" + std::to_string(u.index)
                                  : loader::objectPointer(u.graph, u.object) + "/references/" + std::to_string(u.entry)
                            + "/ids/" + std::to_string(u.index);
                }
            } place{u};
            use(u.id, place);
        }
    }

private:
    Facts &m_facts;
};

// A loaded model, in its parts: the ids are its own; the places of those
// that a finding names are found again in the bytes, which the reading
// checked, by a walk of the one object or array that holds them.
class ModelSource {
public:
    // The objects without an id are left out: the i-th of the check is
    // then the document's m_withId[i]. Only a document with errors has any.
    ModelSource(ModelParts const &parts, std::string_view bytes, unsigned jobs)
        : m_parts(parts)
        , m_head(parts.head())
        , m_bytes(bytes)
        , m_jobs(jobs)
    {
        for (std::size_t part = 0; part < parts.size(); ++part) {
            Model const &model = parts.model(part);
            if (!model.withoutId.empty())
                m_withoutId = true;
        }
        if (!m_withoutId) {
            // The ids side by side, copied by part on the threads, for the
            // index's passes over them.
            m_ids.resize(static_cast<std::size_t>(parts.objectCount()));
            forEachItem(m_jobs, parts.size(), [&](std::size_t, std::size_t part) {
                Model const &model = parts.model(part);
                std::int32_t *const into = m_ids.data() + parts.start(part);
                for (std::size_t i = 0; i + 1 < model.objects.size(); ++i)
                    into[i] = model.objects[i].id;
                return true;
            });
            return;
        }
        for (std::size_t part = 0; part < parts.size(); ++part) {
            Model const &model = parts.model(part);
            std::size_t skip = 0;
            for (std::uint64_t i = 0; i + 1 < model.objects.size(); ++i) {
                if (skip < model.withoutId.size() && model.withoutId[skip] == i)
                    ++skip;
                else
                    m_withId.push_back(parts.start(part) + i);
            }
        }
    }

    std::size_t objectCount() const
    {
        return m_withoutId ? m_withId.size() : static_cast<std::size_t>(m_parts.objectCount());
    }
    std::int32_t objectId(std::size_t i) const
    {
        if (!m_withoutId)
            return m_ids[i];
        ModelParts::Place const place = m_parts.locate(documentIndex(i));
        return place.model->objects[place.object].id;
    }

    // Each part's ids looked up on the threads, the roots here.
    bool allFound(IdIndex const &index) const
    {
        for (std::size_t r = 0; r < m_head.roots.size(); ++r) {
            if (index.find(m_head.roots[r]) == IdIndex::npos)
                return false;
        }
        return forEachItem(m_jobs, m_parts.size(), [&](std::size_t, std::size_t part) {
            Column<std::int32_t> const &ids = m_parts.model(part).ids;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (index.find(ids[i]) == IdIndex::npos)
                    return false;
            }
            return true;
        });
    }
    std::uint64_t objectOffset(std::size_t i) const
    {
        ModelParts::Place const place = m_parts.locate(documentIndex(i));
        std::uint64_t found = 0;
        member(place.model->objects[place.object].begin, layout::object::id,
               [&](JsonCursor &cursor) { found = offsetOf(cursor); });
        return found;
    }
    std::string objectPointer(std::size_t i) const
    {
        std::size_t const object = documentIndex(i);
        std::uint32_t const graph = m_head.graphOf(object, graphCount());
        return loader::objectPointer(graph, object - m_head.graphs[graph].firstObject);
    }

    template <typename Use>
    void forEachUse(Use use)
    {
        std::size_t const graphs = graphCount();
        for (std::uint32_t g = 0; g < graphs; ++g) {
            GraphRecord const &graph = m_head.graphs[g];
            GraphRecord const &next = m_head.graphs[g + 1];
            Ids roots{*this, graph.begin, g, 0, false, false, {}, {}};
            for (std::uint64_t r = graph.firstRoot; r < next.firstRoot; ++r) {
                Place place{roots, 0, static_cast<std::size_t>(r - graph.firstRoot)};
                use(m_head.roots[r], place);
            }
            for (std::size_t o = graph.firstObject; o < next.firstObject; ++o)
                objectUses(o, g, use);
        }
    }

private:
    std::size_t graphCount() const { return m_head.graphs.size() - 1; }

    std::size_t documentIndex(std::size_t i) const { return m_withoutId ? static_cast<std::size_t>(m_withId[i]) : i; }

    std::uint64_t offsetOf(JsonCursor const &cursor) const
    {
        return static_cast<std::uint64_t>(cursor.at() - m_bytes.data());
    }

    // Calls `at(cursor)` with the cursor at the value of the member `name`
    // of the object that begins at `begin`.
    template <typename At>
    void member(std::uint64_t begin, std::string_view name, At at) const
    {
        JsonCursor cursor(m_bytes.substr(static_cast<std::size_t>(begin)));
        cursor.allowForeignBytes(true);
        // The walk ends at the member: the bytes were read whole before.
        cursor.object([&](std::string_view rawName, char const *) {
            if (rawName != name)
                return false;
            at(cursor);
            return true;
        });
    }

    // The ids of a graph's "rootIds", or of all the entries of an object:
    // their offsets found at the first that is asked for, in one walk of
    // the graph or object, so that each is walked once at the most; the
    // pointer made only for a finding.
    struct Ids {
        ModelSource &source;
        std::uint64_t begin; // of the graph or the object
        std::uint32_t graph;
        std::size_t object; // within its graph
        bool ofEntries;     // else the graph's roots
        bool found = false;
        std::vector<std::uint64_t> offsets;  // in order, the entries one after another
        std::vector<std::size_t> entryStart; // each entry's first in offsets

        std::uint64_t offsetOf(std::size_t entry, std::size_t index)
        {
            if (!found) {
                found = true;
                source.walk(*this);
            }
            std::size_t const first = !ofEntries ? 0 : entry < entryStart.size() ? entryStart[entry] : offsets.size();
            return first + index < offsets.size() ? offsets[first + index] : 0;
        }
        std::string pointer(std::size_t entry) const
        {
            if (!ofEntries)
                return graphPointer(graph) + "/rootIds";
            return loader::objectPointer(graph, object) + "/references/" + std::to_string(entry) + "/ids";
        }
    };

    struct Place {
        Ids &ids;
        std::size_t entry;
        std::size_t index;
        std::uint64_t offset() const { return ids.offsetOf(entry, index); }
        std::string pointer() const { return ids.pointer(entry) + "/" + std::to_string(index); }
    };

    void walk(Ids &ids) const
    {
        auto const each = [&](JsonCursor &cursor) {
            cursor.array([&](std::uint64_t) {
                ids.offsets.push_back(offsetOf(cursor));
                cursor.skip();
            });
        };
        if (!ids.ofEntries) {
            member(ids.begin, layout::graph::rootIds, each);
            return;
        }
        member(ids.begin, layout::object::references, [&](JsonCursor &cursor) {
            cursor.array([&](std::uint64_t) {
                ids.entryStart.push_back(ids.offsets.size());
                cursor.object([&](std::string_view rawName, char const *) {
                    if (rawName == layout::entry::ids)
                        each(cursor);
                });
            });
        });
    }

    template <typename Use>
    void objectUses(std::size_t o, std::uint32_t g, Use &use)
    {
        ModelParts::Place const at = m_parts.locate(o);
        Model const &model = *at.model;
        ObjectRecord const &object = model.objects[at.object];
        std::uint64_t const entriesEnd = model.objects[at.object + 1].firstEntry;
        Ids ids{*this, object.begin, g, o - m_head.graphs[g].firstObject, true, false, {}, {}};
        for (std::uint64_t e = object.firstEntry; e < entriesEnd; ++e) {
            std::uint64_t const idsEnd = model.entries[e + 1].firstId;
            EntryRecord const &entry = model.entries[e];
            std::size_t const inObject = static_cast<std::size_t>(e - object.firstEntry);
            for (std::uint64_t i = entry.firstId; i < idsEnd; ++i) {
                Place place{ids, inObject, static_cast<std::size_t>(i - entry.firstId)};
                use(model.ids[i], place);
            }
        }
    }

    ModelParts const &m_parts;
    Model const &m_head;
    std::string_view m_bytes;
    unsigned m_jobs;
    bool m_withoutId = false;
    std::vector<std::uint64_t> m_withId;
    std::vector<std::int32_t> m_ids; // by object, where every one has an id
};

} // namespace

std::string objectPointer(std::uint32_t graph, std::uint64_t object)
{
    return graphPointer(graph) + "/designObjects/" + std::to_string(object);
}

void checkReferences(Facts &facts, Findings &findings, IdIndex &index)
{
    FactsSource source(facts);
    checkIds(source, findings, index);
}

void checkReferences(ModelParts const &parts, std::string_view bytes, Findings &findings, IdIndex &index, unsigned jobs)
{
    ModelSource source(parts, bytes, jobs);
    checkIds(source, findings, index);
}

} // namespace velmarin::quillmesh::designdescription::loader
