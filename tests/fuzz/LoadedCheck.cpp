/*
 * Opens a written document through the library's C interface and compares what it reads with the
 * model of what was written. One walk goes from the description down through graphs, objects and
 * reference entries to relationships and their metadata. The first mismatch or failed call throws,
 * which ends the walk, and the text thrown becomes the result; an empty result means no difference
 * was found. Counts are compared before the loops that use them, because those loops index the
 * model's vectors by the counts read. Objects are numbered through the whole document, so a
 * running count is handed from graph to graph.
 */
#include "LoadedCheck.h"

#include <designdescription/dd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace designfuzz {

namespace {

// Lets a unique_ptr close the document on each way out of loadedDifference, also when a comparison
// throws something other than Different.
struct Close {
    void operator()(dd_document *document) const { dd_document_close(document); }
};

// Stops the comparison at the first difference, which it names.
struct Different {
    std::string what;
};

// Borrows the document, which must stay open as long as this object is used. The methods return
// nothing: coming back normally means that their part matched.
class Comparison {
public:
    explicit Comparison(dd_document const *document)
        : m_d(document)
    {
    }

    void description(model::Description const &d)
    {
        text("the description's id", d.id,
             [&](char const **t, std::size_t *n) { return dd_document_text(m_d, DD_DESCRIPTION_ID, t, n); });
        text("the description's name", d.name,
             [&](char const **t, std::size_t *n) { return dd_document_text(m_d, DD_DESCRIPTION_NAME, t, n); });
        text("the current version", d.currentVersion, [&](char const **t, std::size_t *n) {
            return dd_document_text(m_d, DD_DESCRIPTION_CURRENT_VERSION, t, n);
        });
        std::size_t graphs = 0;
        ok(dd_document_graph_count(m_d, &graphs));
        same("the graphs", d.graphs.size(), graphs);
        // The number of objects in the graphs walked so far; graph() checks its first object
        // against it and then adds its own count. With graphs of 2 and 3 objects it goes 0, 2, 5,
        // and the 5 must equal the document's total.
        std::size_t object = 0;
        for (std::size_t g = 0; g < graphs; ++g)
            graph(g, *d.graphs[g], object);
        std::size_t objects = 0;
        ok(dd_document_object_count(m_d, &objects));
        same("the objects", object, objects);
    }

private:
    // The message is fetched right after the failed call, before another call into the library is
    // made.
    void ok(dd_status status) const
    {
        if (status != DD_OK)
            throw Different{std::string("a call failed: ") + dd_last_error_message()};
    }

    template <typename A, typename B>
    void same(std::string const &what, A const &expected, B const &actual) const
    {
        if (expected != actual)
            throw Different{what + ": " + std::to_string(expected) + " written, " + std::to_string(actual) + " read"};
    }

    // `get` receives the places for a pointer and a length and returns the status, so one method
    // serves the texts of descriptions, graphs, objects and reference entries.
    template <typename Get>
    void text(std::string const &what, std::string const &expected, Get get) const
    {
        char const *data = nullptr;
        std::size_t size = 0;
        ok(get(&data, &size));
        // Compared by length, not up to a terminator. The model keeps the bytes as they were
        // passed in, so the expected text is cut first: "ab\0c" must be read back as "ab".
        if (std::string_view(data, size) != model::truncated(expected))
            throw Different{what + ": \"" + model::truncated(expected) + "\" written, \"" + std::string(data, size)
                            + "\" read"};
    }

    void graph(std::size_t g, model::Graph const &graph, std::size_t &object)
    {
        std::string const at = "graph " + std::to_string(g);
        // Empty while no printed document has shown the graph's date; there is nothing to compare
        // with then.
        if (!graph.creationDate.empty())
            text(at + "'s creation date", graph.creationDate, [&](char const **t, std::size_t *n) {
                return dd_document_graph_text(m_d, g, DD_GRAPH_CREATION_DATE, t, n);
            });
        text(at + "'s creating service", graph.creatingService, [&](char const **t, std::size_t *n) {
            return dd_document_graph_text(m_d, g, DD_GRAPH_CREATING_SERVICE, t, n);
        });
        std::size_t roots = 0;
        ok(dd_document_graph_root_count(m_d, g, &roots));
        same(at + "'s roots", graph.rootIds.size(), roots);
        for (std::size_t i = 0; i < roots; ++i) {
            std::int32_t id = 0;
            ok(dd_document_graph_root(m_d, g, i, &id));
            same(at + "'s root " + std::to_string(i), graph.rootIds[i], id);
        }
        std::size_t first = 0, count = 0;
        ok(dd_document_graph_objects(m_d, g, &first, &count));
        // The objects of the graphs must follow each other without gaps: a graph starts where the
        // one before it ended.
        same(at + "'s first object", object, first);
        same(at + "'s objects", graph.objects.size(), count);
        // The parameter `object` hides the method of that name, hence this->. The document is
        // indexed by first + i, the model's graph by i alone.
        for (std::size_t i = 0; i < count; ++i)
            this->object(first + i, *graph.objects[i], g);
        object += count;
    }

    // Compares pairs by position, so order and repeated keys count. `get` is a plain function
    // pointer, which a lambda without captures converts to; what such a lambda would have captured
    // travels through `where` instead, and it casts that back to a Place.
    void pairs(std::string const &what, model::Pairs const &expected, std::size_t count,
               dd_status (*get)(dd_document const *, void const *, std::size_t, char const **, std::size_t *,
                                char const **, std::size_t *),
               void const *where) const
    {
        same(what, expected.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            char const *key = nullptr, *value = nullptr;
            std::size_t keySize = 0, valueSize = 0;
            ok(get(m_d, where, i, &key, &keySize, &value, &valueSize));
            if (std::string_view(key, keySize) != model::truncated(expected[i].first)
                || std::string_view(value, valueSize) != model::truncated(expected[i].second))
                throw Different{what + ", pair " + std::to_string(i) + ": differs"};
        }
    }

    // The position handed through the `where` of pairs(). For an object's own metadata just
    // `object` is read, and the other two stay 0.
    struct Place {
        std::size_t object;
        std::size_t entry;
        std::size_t relationship;
    };

    // `o` counts through the whole document, and `g` is the graph the walk is in, which the
    // document's own answer for the object must match.
    void object(std::size_t o, model::Object const &object, std::size_t g)
    {
        std::string const at = "object " + std::to_string(o);
        std::int32_t id = 0;
        ok(dd_document_object_id(m_d, o, &id));
        same(at + "'s id", object.id, id);
        std::uint32_t version = 0;
        ok(dd_document_object_version(m_d, o, &version));
        same(at + "'s version", object.version, version);
        std::size_t graph = 0;
        ok(dd_document_object_graph(m_d, o, &graph));
        same(at + "'s graph", g, graph);
        // Indexed by the DD_OBJECT_ constants themselves, so the order here must follow theirs
        // from DD_OBJECT_ABOUT to DD_OBJECT_CONTENT_TYPE.
        std::string const *const texts[] = {&object.about, &object.relativePath, &object.displayName,
                                            &object.contentType};
        for (int which = DD_OBJECT_ABOUT; which <= DD_OBJECT_CONTENT_TYPE; ++which)
            text(at + "'s text " + std::to_string(which), *texts[which],
                 [&](char const **t, std::size_t *n) { return dd_document_object_text(m_d, o, which, t, n); });
        // The lookup by id must lead back to the same index. This can hold for each object only
        // while the ids within a document differ.
        std::size_t found = DD_NO_OBJECT;
        ok(dd_document_find(m_d, object.id, &found));
        same(at + ", found by its id", o, found);
        std::size_t metadata = 0;
        ok(dd_document_metadata_count(m_d, o, &metadata));
        Place const here{o, 0, 0};
        pairs(
            at + "'s metadata", object.metadata, metadata,
            [](dd_document const *d, void const *p, std::size_t i, char const **k, std::size_t *ks, char const **v,
               std::size_t *vs) {
                return dd_document_metadata(d, static_cast<Place const *>(p)->object, i, k, ks, v, vs);
            },
            &here);
        std::size_t entries = 0;
        ok(dd_document_reference_count(m_d, o, &entries));
        same(at + "'s reference entries", object.references.size(), entries);
        for (std::size_t e = 0; e < entries; ++e)
            entry(o, e, object.references[e], at);
    }

    // `object` is the label for messages here, not the object; `o` is its index.
    void entry(std::size_t o, std::size_t e, model::Reference const &reference, std::string const &object)
    {
        std::string const at = object + "'s entry " + std::to_string(e);
        // Filled by the same call that fetches the type, so the text comparison has to come before
        // the two counts are used.
        std::size_t ids = 0, relationships = 0;
        text(at + "'s type", reference.type, [&](char const **t, std::size_t *n) {
            return dd_document_reference(m_d, o, e, t, n, &ids, &relationships);
        });
        same(at + "'s ids", reference.ids.size(), ids);
        for (std::size_t i = 0; i < ids; ++i) {
            std::int32_t id = 0;
            ok(dd_document_reference_id(m_d, o, e, i, &id));
            same(at + "'s id " + std::to_string(i), reference.ids[i], id);
        }
        same(at + "'s relationships", reference.relationships.size(), relationships);
        for (std::size_t r = 0; r < relationships; ++r) {
            std::int32_t id = 0;
            std::size_t metadata = 0;
            ok(dd_document_relationship(m_d, o, e, r, &id, &metadata));
            // Within range because the number of relationships was found equal above.
            model::Relationship const &expected = reference.relationships[r];
            same(at + "'s relationship " + std::to_string(r), expected.id, id);
            Place const here{o, e, r};
            pairs(
                at + "'s relationship " + std::to_string(r) + "'s metadata", expected.metadata, metadata,
                [](dd_document const *d, void const *p, std::size_t i, char const **k, std::size_t *ks, char const **v,
                   std::size_t *vs) {
                    Place const &place = *static_cast<Place const *>(p);
                    return dd_document_relationship_metadata(d, place.object, place.entry, place.relationship, i, k, ks,
                                                             v, vs);
                },
                &here);
        }
    }

    dd_document const *m_d;
};

} // namespace

// A document that the loader refuses counts as a difference too, reported with the library's own
// message.
std::string loadedDifference(model::Description const &description, std::string const &path)
{
    dd_document *opened = nullptr;
    if (dd_document_open(path.c_str(), 0, &opened) != DD_OK)
        return std::string("the loader refused it: ") + dd_last_error_message();
    // Takes ownership only after the open has reported DD_OK, and outlives the Comparison that
    // borrows the pointer.
    std::unique_ptr<dd_document, Close> const document(opened);
    try {
        Comparison(document.get()).description(description);
    } catch (Different const &difference) {
        return difference.what;
    }
    return std::string();
}

} // namespace designfuzz
