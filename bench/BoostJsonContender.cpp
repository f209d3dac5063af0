/*
 * Builds the benchmark document as a Boost.JSON tree and prints it to a string, returning the
 * number of bytes. Data goes from the Workload's accessors into nested objects and arrays, which
 * are filled through references into the tree, from the root down to one design object per index.
 * Such a reference holds only while its parent container does not grow, so the reservations and
 * the order of the emplace calls belong together. That order also fixes the printed bytes, which
 * checkShape compares with the library's file.
 */
#include "Contenders.h"

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <boost/version.hpp>

namespace bench {

namespace json = boost::json;

// The macro is the release of Boost as a whole, fixed when this file is compiled, with underscores
// between its parts.
char const *boostJsonVersion()
{
    return BOOST_LIB_VERSION;
}

// A boost::json::value tree whose objects keep insertion order, every
// container and string drawn from one monotonic_resource (the library's own
// advice for a document built, serialized and dropped at once: freeing is
// one release of its blocks, and the tree's destructors are skipped), each
// object reserved for its members. Every key and text is copied into the
// tree, as boost::json::string always owns its characters. serialize
// prints it compact.
std::size_t boostJsonDocument(Workload const &w, std::string *out)
{
    // Declared before the tree so that it is destroyed after it: the tree keeps only a plain
    // pointer to this resource and does not own it.
    json::monotonic_resource resource;
    json::value rootValue(json::object_kind, &resource);
    json::object &root = rootValue.get_object();
    root.reserve(3);
    root.emplace(names::name, documentName);
    root.emplace(names::version, documentVersion);
    json::object &description = root.emplace(names::designDescription, json::object_kind).first->value().get_object();
    description.reserve(4);
    description.emplace(names::id, descriptionId);
    description.emplace(names::name, descriptionName);
    description.emplace(names::currentVersion, currentVersion);
    json::array &graphs = description.emplace(names::designGraphs, json::array_kind).first->value().get_array();

    json::object &graph = graphs.emplace_back(json::object_kind).get_object();
    // This reservation is needed for more than speed. The reference roots, taken at the third
    // member, is still used in the object loop after two more members have been added; without
    // room for all five, growing the graph could move the array and leave roots dangling.
    graph.reserve(5);
    graph.emplace(names::creationDate, w.creationDate);
    graph.emplace(names::creatingService, creatingService);
    json::array &roots = graph.emplace(names::rootIds, json::array_kind).first->value().get_array();
    graph.emplace(names::designObjectRefs, json::array_kind);
    json::array &objects = graph.emplace(names::designObjects, json::array_kind).first->value().get_array();

    std::size_t const count = w.count();
    objects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Roots are collected in the same pass as the objects, so rootIds lists them in index
        // order.
        if (w.isRoot(i))
            roots.emplace_back(w.id(i));
        json::object &object = objects.emplace_back(json::object_kind).get_object();
        object.reserve(9);
        object.emplace(names::id, w.id(i));
        object.emplace(names::version, w.version(i));
        object.emplace(names::about, "");
        object.emplace(names::relativePath, w.relativePath(i));
        object.emplace(names::displayName, w.displayName(i));
        object.emplace(names::contentType, w.contentType(i));
        object.emplace(names::shareInfo, nullptr);
        json::array &references = object.emplace(names::references, json::array_kind).first->value().get_array();
        // All references of an object share one entry: with 2 references the array gets a single
        // object holding 2 ids and 2 relationships. With none, the array stays empty but is still
        // printed.
        if (std::size_t const refs = w.referenceCount(i); refs > 0) {
            json::object &entry = references.emplace_back(json::object_kind).get_object();
            entry.reserve(3);
            entry.emplace(names::type, referenceType);
            json::array &ids = entry.emplace(names::ids, json::array_kind).first->value().get_array();
            ids.reserve(refs);
            for (std::size_t r = 0; r < refs; ++r)
                ids.emplace_back(w.id(w.referenceTarget(i, r)));
            json::array &relationships =
                entry.emplace(names::relationships, json::array_kind).first->value().get_array();
            relationships.reserve(refs);
            for (std::size_t r = 0; r < refs; ++r) {
                json::object &relationship = relationships.emplace_back(json::object_kind).get_object();
                relationship.reserve(2);
                relationship.emplace(names::id, w.id(w.referenceTarget(i, r)));
                json::object &metadata =
                    relationship.emplace(names::metadata, json::object_kind).first->value().get_object();
                metadata.emplace(w.relationshipKey(), w.relationshipValue(i, r));
            }
        }
        json::object &metadata = object.emplace(names::metadata, json::object_kind).first->value().get_object();
        std::size_t const pairs = w.metadataCount();
        metadata.reserve(pairs);
        // emplace does nothing when the key is already there, so of two equal keys the first value
        // would stay.
        for (std::size_t k = 0; k < pairs; ++k)
            metadata.emplace(w.metadataKey(i, k), w.metadataValue(i, k));
    }

    std::string const text = json::serialize(rootValue);
    if (out != nullptr)
        *out = text;
    return text.size();
}

} // namespace bench
