#include "Contenders.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace bench {

namespace {

using rapidjson::Value;

// The fixed member names are literals and go in by reference; every text
// from the workload is copied into the document's pool.
std::size_t print(rapidjson::Document const &document, std::string *out)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    if (out != nullptr)
        out->assign(buffer.GetString(), buffer.GetSize());
    return buffer.GetSize();
}

} // namespace

std::size_t rapidjsonDomDocument(Workload const &w, std::string *out)
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto &a = document.GetAllocator();

    Value roots(rapidjson::kArrayType);
    Value objects(rapidjson::kArrayType);
    std::size_t const count = w.count();
    for (std::size_t i = 0; i < count; ++i) {
        if (w.isRoot(i))
            roots.PushBack(w.id(i), a);
        Value object(rapidjson::kObjectType);
        object.AddMember("id", w.id(i), a);
        object.AddMember("version", w.version(i), a);
        object.AddMember("about", Value("", a), a);
        object.AddMember("relativePath", Value(w.relativePath(i), a), a);
        object.AddMember("displayName", Value(w.displayName(i), a), a);
        object.AddMember("contentType", Value(w.contentType(i), a), a);
        object.AddMember("shareInfo", Value(), a);
        Value references(rapidjson::kArrayType);
        if (std::size_t const refs = w.referenceCount(i); refs > 0) {
            Value entry(rapidjson::kObjectType);
            entry.AddMember("type", Value(referenceType, a), a);
            Value ids(rapidjson::kArrayType);
            for (std::size_t r = 0; r < refs; ++r)
                ids.PushBack(w.id(w.referenceTarget(i, r)), a);
            entry.AddMember("ids", ids, a);
            Value relationships(rapidjson::kArrayType);
            for (std::size_t r = 0; r < refs; ++r) {
                Value relationship(rapidjson::kObjectType);
                relationship.AddMember("id", w.id(w.referenceTarget(i, r)), a);
                Value metadata(rapidjson::kObjectType);
                metadata.AddMember(Value(w.relationshipKey(), a), Value(w.relationshipValue(i, r), a), a);
                relationship.AddMember("metadata", metadata, a);
                relationships.PushBack(relationship, a);
            }
            entry.AddMember("relationships", relationships, a);
            references.PushBack(entry, a);
        }
        object.AddMember("references", references, a);
        Value metadata(rapidjson::kObjectType);
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k)
            metadata.AddMember(Value(w.metadataKey(i, k), a), Value(w.metadataValue(i, k), a), a);
        object.AddMember("metadata", metadata, a);
        objects.PushBack(object, a);
    }

    Value graph(rapidjson::kObjectType);
    graph.AddMember("creationDate", Value(w.creationDate.c_str(), a), a);
    graph.AddMember("creatingService", Value(creatingService, a), a);
    graph.AddMember("rootIds", roots, a);
    graph.AddMember("designObjectRefs", Value(rapidjson::kArrayType), a);
    graph.AddMember("designObjects", objects, a);

    Value description(rapidjson::kObjectType);
    description.AddMember("id", Value(descriptionId, a), a);
    description.AddMember("name", Value(descriptionName, a), a);
    description.AddMember("currentVersion", Value(currentVersion, a), a);
    Value graphs(rapidjson::kArrayType);
    graphs.PushBack(graph, a);
    description.AddMember("designGraphs", graphs, a);

    document.AddMember("name", Value(documentName, a), a);
    document.AddMember("version", Value(documentVersion, a), a);
    document.AddMember("designDescription", description, a);
    return print(document, out);
}

std::size_t rapidjsonWriterDocument(Workload const &w, std::string *out)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("name");
    writer.String(documentName);
    writer.Key("version");
    writer.String(documentVersion);
    writer.Key("designDescription");
    writer.StartObject();
    writer.Key("id");
    writer.String(descriptionId);
    writer.Key("name");
    writer.String(descriptionName);
    writer.Key("currentVersion");
    writer.String(currentVersion);
    writer.Key("designGraphs");
    writer.StartArray();
    writer.StartObject();
    writer.Key("creationDate");
    writer.String(w.creationDate.c_str(), static_cast<rapidjson::SizeType>(w.creationDate.size()));
    writer.Key("creatingService");
    writer.String(creatingService);
    std::size_t const count = w.count();
    writer.Key("rootIds");
    writer.StartArray();
    for (std::size_t i = 0; i < count; ++i) {
        if (w.isRoot(i))
            writer.Int(w.id(i));
    }
    writer.EndArray();
    writer.Key("designObjectRefs");
    writer.StartArray();
    writer.EndArray();
    writer.Key("designObjects");
    writer.StartArray();
    for (std::size_t i = 0; i < count; ++i) {
        writer.StartObject();
        writer.Key("id");
        writer.Int(w.id(i));
        writer.Key("version");
        writer.Uint(w.version(i));
        writer.Key("about");
        writer.String("");
        writer.Key("relativePath");
        writer.String(w.relativePath(i));
        writer.Key("displayName");
        writer.String(w.displayName(i));
        writer.Key("contentType");
        writer.String(w.contentType(i));
        writer.Key("shareInfo");
        writer.Null();
        writer.Key("references");
        writer.StartArray();
        if (std::size_t const refs = w.referenceCount(i); refs > 0) {
            writer.StartObject();
            writer.Key("type");
            writer.String(referenceType);
            writer.Key("ids");
            writer.StartArray();
            for (std::size_t r = 0; r < refs; ++r)
                writer.Int(w.id(w.referenceTarget(i, r)));
            writer.EndArray();
            writer.Key("relationships");
            writer.StartArray();
            for (std::size_t r = 0; r < refs; ++r) {
                writer.StartObject();
                writer.Key("id");
                writer.Int(w.id(w.referenceTarget(i, r)));
                writer.Key("metadata");
                writer.StartObject();
                writer.Key(w.relationshipKey());
                writer.String(w.relationshipValue(i, r));
                writer.EndObject();
                writer.EndObject();
            }
            writer.EndArray();
            writer.EndObject();
        }
        writer.EndArray();
        writer.Key("metadata");
        writer.StartObject();
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k) {
            writer.Key(w.metadataKey(i, k));
            writer.String(w.metadataValue(i, k));
        }
        writer.EndObject();
        writer.EndObject();
    }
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
