/*
 * Builds the whole document as a tree of nlohmann values, dumps it to one string and returns the
 * length in bytes. One loop over the workload's objects fills the root ids and the objects side by
 * side; the graph, the description and the root are then wrapped around them from the inside out.
 * Finished subtrees are moved into their parents, since a plain assignment would copy them deeply.
 */
#include "Contenders.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace bench {

// An ordered_json keeps members in insertion order, as the document needs.
std::size_t nlohmannDocument(Workload const &w, std::string *out)
{
    using json = nlohmann::ordered_json;

    json graph = json::object();
    // Assignment order is output order here, so these lines have to follow the member order of the
    // document.
    graph[names::creationDate] = w.creationDate;
    graph[names::creatingService] = creatingService;
    json roots = json::array();
    json objects = json::array();
    std::size_t const count = w.count();
    for (std::size_t i = 0; i < count; ++i) {
        if (w.isRoot(i))
            roots.push_back(w.id(i));
        json object = json::object();
        object[names::id] = w.id(i);
        object[names::version] = w.version(i);
        object[names::about] = "";
        object[names::relativePath] = w.relativePath(i);
        object[names::displayName] = w.displayName(i);
        object[names::contentType] = w.contentType(i);
        // nullptr becomes a JSON null, unlike the empty string stored for about.
        object[names::shareInfo] = nullptr;
        json references = json::array();
        // All references of an object share one entry: with two targets, ids holds two numbers and
        // relationships two objects, in the same order. Without references the array stays empty
        // but is still written.
        if (std::size_t const refs = w.referenceCount(i); refs > 0) {
            json entry = json::object();
            entry[names::type] = referenceType;
            json ids = json::array();
            for (std::size_t r = 0; r < refs; ++r)
                ids.push_back(w.id(w.referenceTarget(i, r)));
            entry[names::ids] = std::move(ids);
            json relationships = json::array();
            for (std::size_t r = 0; r < refs; ++r) {
                json relationship = json::object();
                relationship[names::id] = w.id(w.referenceTarget(i, r));
                json metadata = json::object();
                metadata[w.relationshipKey()] = w.relationshipValue(i, r);
                relationship[names::metadata] = std::move(metadata);
                relationships.push_back(std::move(relationship));
            }
            entry[names::relationships] = std::move(relationships);
            references.push_back(std::move(entry));
        }
        object[names::references] = std::move(references);
        json metadata = json::object();
        // Assigning through operator[] means that a repeated key would overwrite the earlier value
        // and not add a second member.
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k)
            metadata[w.metadataKey(i, k)] = w.metadataValue(i, k);
        object[names::metadata] = std::move(metadata);
        objects.push_back(std::move(object));
    }
    // The arrays were filled in the loop but join the graph here, which places them after
    // creatingService.
    graph[names::rootIds] = std::move(roots);
    graph[names::designObjectRefs] = json::array();
    graph[names::designObjects] = std::move(objects);

    json description = json::object();
    description[names::id] = descriptionId;
    description[names::name] = descriptionName;
    description[names::currentVersion] = currentVersion;
    description[names::designGraphs] = json::array();
    description[names::designGraphs].push_back(std::move(graph));

    json root = json::object();
    root[names::name] = documentName;
    root[names::version] = documentVersion;
    root[names::designDescription] = std::move(description);

    // dump() without an indent gives compact text. The tree is still alive at this point, so both
    // count towards the peak memory.
    std::string const text = root.dump();
    if (out != nullptr)
        *out = text;
    return text.size();
}

} // namespace bench
