/*
 * Produces the document in two ways with RapidJSON: as a tree of values that is then serialized,
 * and as a direct stream of writer calls with no tree at all. Both read the same workload and
 * write members in the same order, so a change to the layout has to be made in both. Each returns
 * the size of the text in bytes and copies the text out only when the caller passes a string.
 */
#include "Contenders.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace bench {

namespace {

using rapidjson::StringRef;
using rapidjson::Value;

// The fixed member names are literals and go in by reference; every text
// from the workload is copied into the document's pool.
std::size_t print(rapidjson::Document const &document, std::string *out)
{
    // The text is gathered in a buffer of its own while the document's pool is still alive, so the
    // peak memory of the tree variant includes both.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    if (out != nullptr)
        out->assign(buffer.GetString(), buffer.GetSize());
    // The size leaves out the terminating zero that GetString() adds.
    return buffer.GetSize();
}

} // namespace

std::size_t rapidjsonDomDocument(Workload const &w, std::string *out)
{
    // The document owns the pool allocator that every value below draws on. Nothing goes back to
    // the heap value by value; the pool is released as a whole when the document is destroyed on
    // return.
    rapidjson::Document document(rapidjson::kObjectType);
    auto &a = document.GetAllocator();

    // The two arrays are filled in one pass over the objects and attached to the graph afterwards.
    Value roots(rapidjson::kArrayType);
    Value objects(rapidjson::kArrayType);
    std::size_t const count = w.count();
    for (std::size_t i = 0; i < count; ++i) {
        if (w.isRoot(i))
            roots.PushBack(w.id(i), a);
        Value object(rapidjson::kObjectType);
        // AddMember appends without looking for an existing name, so the calls fix the member
        // order, and a repeated name would appear twice.
        object.AddMember(StringRef(names::id), w.id(i), a);
        object.AddMember(StringRef(names::version), w.version(i), a);
        // Passing the allocator makes the value copy its text into the pool.
        object.AddMember(StringRef(names::about), Value("", a), a);
        object.AddMember(StringRef(names::relativePath), Value(w.relativePath(i), a), a);
        object.AddMember(StringRef(names::displayName), Value(w.displayName(i), a), a);
        object.AddMember(StringRef(names::contentType), Value(w.contentType(i), a), a);
        // A default-constructed Value is null.
        object.AddMember(StringRef(names::shareInfo), Value(), a);
        Value references(rapidjson::kArrayType);
        // One entry holds all references of the object. With three targets, ids gets three numbers
        // and relationships three objects; with none, the references array stays empty.
        if (std::size_t const refs = w.referenceCount(i); refs > 0) {
            Value entry(rapidjson::kObjectType);
            entry.AddMember(StringRef(names::type), Value(referenceType, a), a);
            Value ids(rapidjson::kArrayType);
            for (std::size_t r = 0; r < refs; ++r)
                ids.PushBack(w.id(w.referenceTarget(i, r)), a);
            // RapidJSON moves on AddMember and PushBack: ids is null after this call, so a value
            // has to be complete before it is attached and cannot be used again.
            entry.AddMember(StringRef(names::ids), ids, a);
            Value relationships(rapidjson::kArrayType);
            for (std::size_t r = 0; r < refs; ++r) {
                Value relationship(rapidjson::kObjectType);
                relationship.AddMember(StringRef(names::id), w.id(w.referenceTarget(i, r)), a);
                Value metadata(rapidjson::kObjectType);
                // The key comes from the workload at run time, so it is copied like a value and
                // not passed through StringRef.
                metadata.AddMember(Value(w.relationshipKey(), a), Value(w.relationshipValue(i, r), a), a);
                relationship.AddMember(StringRef(names::metadata), metadata, a);
                relationships.PushBack(relationship, a);
            }
            entry.AddMember(StringRef(names::relationships), relationships, a);
            references.PushBack(entry, a);
        }
        object.AddMember(StringRef(names::references), references, a);
        Value metadata(rapidjson::kObjectType);
        // The pair count is read once, before the first pair.
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k)
            metadata.AddMember(Value(w.metadataKey(i, k), a), Value(w.metadataValue(i, k), a), a);
        object.AddMember(StringRef(names::metadata), metadata, a);
        objects.PushBack(object, a);
    }

    // From here the tree is closed from the inside out: graph, description, then the document
    // itself, since each value is moved into its parent when complete.
    Value graph(rapidjson::kObjectType);
    graph.AddMember(StringRef(names::creationDate), Value(w.creationDate.c_str(), a), a);
    graph.AddMember(StringRef(names::creatingService), Value(creatingService, a), a);
    graph.AddMember(StringRef(names::rootIds), roots, a);
    // An empty array, so that the member is written as [] and not left out.
    graph.AddMember(StringRef(names::designObjectRefs), Value(rapidjson::kArrayType), a);
    graph.AddMember(StringRef(names::designObjects), objects, a);

    Value description(rapidjson::kObjectType);
    description.AddMember(StringRef(names::id), Value(descriptionId, a), a);
    description.AddMember(StringRef(names::name), Value(descriptionName, a), a);
    description.AddMember(StringRef(names::currentVersion), Value(currentVersion, a), a);
    // The single graph still goes into an array, because designGraphs is a list.
    Value graphs(rapidjson::kArrayType);
    graphs.PushBack(graph, a);
    description.AddMember(StringRef(names::designGraphs), graphs, a);

    document.AddMember(StringRef(names::name), Value(documentName, a), a);
    document.AddMember(StringRef(names::version), Value(documentVersion, a), a);
    document.AddMember(StringRef(names::designDescription), description, a);
    return print(document, out);
}

// Writes the document front to back in one stream. Nothing can be added to an earlier part later,
// so the calls follow the final text exactly: each Start needs its End, and within an object each
// Key needs one value. Apart from the writer's small nesting stack, the memory used is the output
// buffer.
std::size_t rapidjsonWriterDocument(Workload const &w, std::string *out)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key(names::name);
    writer.String(documentName);
    writer.Key(names::version);
    writer.String(documentVersion);
    writer.Key(names::designDescription);
    writer.StartObject();
    writer.Key(names::id);
    writer.String(descriptionId);
    writer.Key(names::name);
    writer.String(descriptionName);
    writer.Key(names::currentVersion);
    writer.String(currentVersion);
    writer.Key(names::designGraphs);
    writer.StartArray();
    writer.StartObject();
    writer.Key(names::creationDate);
    // The known length is passed along, which spares the writer a search for the end of the
    // string.
    writer.String(w.creationDate.c_str(), static_cast<rapidjson::SizeType>(w.creationDate.size()));
    writer.Key(names::creatingService);
    writer.String(creatingService);
    std::size_t const count = w.count();
    writer.Key(names::rootIds);
    writer.StartArray();
    // A separate pass over the objects: rootIds stands before designObjects in the text, so the
    // roots cannot be gathered while the objects are written, as the tree variant does.
    for (std::size_t i = 0; i < count; ++i) {
        if (w.isRoot(i))
            writer.Int(w.id(i));
    }
    writer.EndArray();
    writer.Key(names::designObjectRefs);
    writer.StartArray();
    writer.EndArray();
    writer.Key(names::designObjects);
    writer.StartArray();
    for (std::size_t i = 0; i < count; ++i) {
        writer.StartObject();
        writer.Key(names::id);
        // Ids go out as signed and versions as unsigned integers; the writer offers a separate
        // call for each type.
        writer.Int(w.id(i));
        writer.Key(names::version);
        writer.Uint(w.version(i));
        writer.Key(names::about);
        writer.String("");
        writer.Key(names::relativePath);
        writer.String(w.relativePath(i));
        writer.Key(names::displayName);
        writer.String(w.displayName(i));
        writer.Key(names::contentType);
        writer.String(w.contentType(i));
        writer.Key(names::shareInfo);
        writer.Null();
        writer.Key(names::references);
        writer.StartArray();
        // The array around this block is written in either case, so an object without references
        // gets [].
        if (std::size_t const refs = w.referenceCount(i); refs > 0) {
            writer.StartObject();
            writer.Key(names::type);
            writer.String(referenceType);
            writer.Key(names::ids);
            writer.StartArray();
            // The targets are walked twice, once for ids and once for relationships, because the
            // two lists follow one another in the text.
            for (std::size_t r = 0; r < refs; ++r)
                writer.Int(w.id(w.referenceTarget(i, r)));
            writer.EndArray();
            writer.Key(names::relationships);
            writer.StartArray();
            for (std::size_t r = 0; r < refs; ++r) {
                writer.StartObject();
                writer.Key(names::id);
                writer.Int(w.id(w.referenceTarget(i, r)));
                writer.Key(names::metadata);
                writer.StartObject();
                writer.Key(w.relationshipKey());
                writer.String(w.relationshipValue(i, r));
                // Closes the relationship's metadata, then the relationship.
                writer.EndObject();
                writer.EndObject();
            }
            writer.EndArray();
            writer.EndObject();
        }
        writer.EndArray();
        writer.Key(names::metadata);
        writer.StartObject();
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k) {
            writer.Key(w.metadataKey(i, k));
            writer.String(w.metadataValue(i, k));
        }
        // Closes the metadata, then the object.
        writer.EndObject();
        writer.EndObject();
    }
    // The five calls close designObjects, the graph, designGraphs, the description and the root,
    // in that order.
    writer.EndArray();
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    writer.EndObject();
    if (out != nullptr)
        out->assign(buffer.GetString(), buffer.GetSize());
    return buffer.GetSize();
}

} // namespace bench
