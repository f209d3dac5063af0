/*
 * Builds the benchmark document as a tree of cJSON nodes, prints it without whitespace and frees
 * it. Each node is created on its own and then attached to a parent, which takes over its
 * ownership, so in the end deleting the root releases the whole tree. Nodes do not move when
 * others are added, so an array may be attached first and filled later, as happens with graphs,
 * roots and objects. Members print in the order in which they are attached, so the sequence of the
 * add calls decides the bytes.
 */
#include "Contenders.h"

#include <cjson/cJSON.h>

#include <cstring>

namespace bench {

// The plain way: every node made by cJSON's own helpers, keys and values
// copied, numbers as number nodes.
std::size_t cjsonDocument(Workload const &w, std::string *out)
{
    cJSON *const root = cJSON_CreateObject();
    cJSON_AddStringToObject(root, names::name, documentName);
    cJSON_AddStringToObject(root, names::version, documentVersion);
    cJSON *const description = cJSON_CreateObject();
    cJSON_AddStringToObject(description, names::id, descriptionId);
    cJSON_AddStringToObject(description, names::name, descriptionName);
    cJSON_AddStringToObject(description, names::currentVersion, currentVersion);
    cJSON *const graphs = cJSON_CreateArray();
    // The array is attached while still empty; graphs stays a valid pointer to it, and the graph
    // is added below.
    cJSON_AddItemToObject(description, names::designGraphs, graphs);
    cJSON_AddItemToObject(root, names::designDescription, description);

    cJSON *const graph = cJSON_CreateObject();
    cJSON_AddStringToObject(graph, names::creationDate, w.creationDate.c_str());
    cJSON_AddStringToObject(graph, names::creatingService, creatingService);
    cJSON *const roots = cJSON_CreateArray();
    cJSON_AddItemToObject(graph, names::rootIds, roots);
    cJSON_AddItemToObject(graph, names::designObjectRefs, cJSON_CreateArray());
    cJSON *const objects = cJSON_CreateArray();
    cJSON_AddItemToObject(graph, names::designObjects, objects);
    cJSON_AddItemToArray(graphs, graph);

    std::size_t const count = w.count();
    for (std::size_t i = 0; i < count; ++i) {
        // cJSON stores numbers as double, which holds any 32-bit integer exactly, so ids print as
        // whole numbers. The root list gets a number node of its own, because a node can belong to
        // only one parent.
        if (w.isRoot(i))
            cJSON_AddItemToArray(roots, cJSON_CreateNumber(w.id(i)));
        cJSON *const object = cJSON_CreateObject();
        cJSON_AddNumberToObject(object, names::id, w.id(i));
        cJSON_AddNumberToObject(object, names::version, w.version(i));
        cJSON_AddStringToObject(object, names::about, "");
        cJSON_AddStringToObject(object, names::relativePath, w.relativePath(i));
        cJSON_AddStringToObject(object, names::displayName, w.displayName(i));
        cJSON_AddStringToObject(object, names::contentType, w.contentType(i));
        cJSON_AddItemToObject(object, names::shareInfo, cJSON_CreateNull());
        cJSON *const references = cJSON_CreateArray();
        // An object without references keeps an empty array. Otherwise one entry carries them all:
        // for 3 references, ids has 3 numbers and relationships has 3 objects, both in the order
        // of r.
        if (std::size_t const refs = w.referenceCount(i); refs > 0) {
            cJSON *const entry = cJSON_CreateObject();
            cJSON_AddStringToObject(entry, names::type, referenceType);
            cJSON *const ids = cJSON_CreateArray();
            for (std::size_t r = 0; r < refs; ++r)
                cJSON_AddItemToArray(ids, cJSON_CreateNumber(w.id(w.referenceTarget(i, r))));
            cJSON_AddItemToObject(entry, names::ids, ids);
            cJSON *const relationships = cJSON_CreateArray();
            for (std::size_t r = 0; r < refs; ++r) {
                cJSON *const relationship = cJSON_CreateObject();
                cJSON_AddNumberToObject(relationship, names::id, w.id(w.referenceTarget(i, r)));
                cJSON *const metadata = cJSON_CreateObject();
                cJSON_AddStringToObject(metadata, w.relationshipKey(), w.relationshipValue(i, r));
                cJSON_AddItemToObject(relationship, names::metadata, metadata);
                cJSON_AddItemToArray(relationships, relationship);
            }
            cJSON_AddItemToObject(entry, names::relationships, relationships);
            cJSON_AddItemToArray(references, entry);
        }
        // The key takes its place among the members here, not where the array was created, so this
        // call has to come after shareInfo and before metadata.
        cJSON_AddItemToObject(object, names::references, references);
        cJSON *const metadata = cJSON_CreateObject();
        // cJSON appends without looking for an existing key, so equal keys would both be printed.
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k)
            cJSON_AddStringToObject(metadata, w.metadataKey(i, k), w.metadataValue(i, k));
        cJSON_AddItemToObject(object, names::metadata, metadata);
        cJSON_AddItemToArray(objects, object);
    }

    // The printed text is a separate heap buffer, owned by this function. It is null when printing
    // fails; then out is left as it was and the result is 0.
    char *const text = cJSON_PrintUnformatted(root);
    std::size_t size = 0;
    if (text != nullptr) {
        size = std::strlen(text);
        if (out != nullptr)
            out->assign(text, size);
        // cJSON_free matches the allocator that cJSON used for the text, which hooks can replace,
        // so plain free would not do in general.
        cJSON_free(text);
    }
    // Frees the nodes with their copied keys and strings, and must run whether or not printing
    // succeeded.
    cJSON_Delete(root);
    return size;
}

} // namespace bench
