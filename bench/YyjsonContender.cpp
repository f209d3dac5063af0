#include "Contenders.h"

#if defined(DESIGNDESCRIPTION_BENCH_HAVE_YYJSON)
#  include <yyjson.h>

#  include <cstdlib>
#endif

namespace bench {

#if defined(DESIGNDESCRIPTION_BENCH_HAVE_YYJSON)

bool yyjsonAvailable()
{
    return true;
}

char const *yyjsonVersion()
{
    return YYJSON_VERSION_STRING;
}

// A mutable document: yyjson_mut_doc_new, values from its pools, written
// with yyjson_mut_write and freed with the document. The member names are
// literals and go in by reference (yyjson keeps a key's pointer); every
// text from the workload is copied into the document (the _strcpy calls),
// since a host may free its texts before it saves, and the library copies
// them too. The metadata keys come from the workload, so they are copied
// as well (yyjson_mut_strcpy) and added with yyjson_mut_obj_add.
std::size_t yyjsonDocument(Workload const &w, std::string *out)
{
    yyjson_mut_doc *const doc = yyjson_mut_doc_new(nullptr);
    yyjson_mut_val *const root = yyjson_mut_obj(doc);
    yyjson_mut_doc_set_root(doc, root);
    yyjson_mut_obj_add_strcpy(doc, root, names::name, documentName);
    yyjson_mut_obj_add_strcpy(doc, root, names::version, documentVersion);
    yyjson_mut_val *const description = yyjson_mut_obj_add_obj(doc, root, names::designDescription);
    yyjson_mut_obj_add_strcpy(doc, description, names::id, descriptionId);
    yyjson_mut_obj_add_strcpy(doc, description, names::name, descriptionName);
    yyjson_mut_obj_add_strcpy(doc, description, names::currentVersion, currentVersion);
    yyjson_mut_val *const graphs = yyjson_mut_obj_add_arr(doc, description, names::designGraphs);

    yyjson_mut_val *const graph = yyjson_mut_arr_add_obj(doc, graphs);
    yyjson_mut_obj_add_strncpy(doc, graph, names::creationDate, w.creationDate.data(), w.creationDate.size());
    yyjson_mut_obj_add_strcpy(doc, graph, names::creatingService, creatingService);
    yyjson_mut_val *const roots = yyjson_mut_obj_add_arr(doc, graph, names::rootIds);
    yyjson_mut_obj_add_arr(doc, graph, names::designObjectRefs);
    yyjson_mut_val *const objects = yyjson_mut_obj_add_arr(doc, graph, names::designObjects);

    std::size_t const count = w.count();
    for (std::size_t i = 0; i < count; ++i) {
        if (w.isRoot(i))
            yyjson_mut_arr_add_int(doc, roots, w.id(i));
        yyjson_mut_val *const object = yyjson_mut_arr_add_obj(doc, objects);
        yyjson_mut_obj_add_int(doc, object, names::id, w.id(i));
        yyjson_mut_obj_add_uint(doc, object, names::version, w.version(i));
        yyjson_mut_obj_add_strcpy(doc, object, names::about, "");
        yyjson_mut_obj_add_strcpy(doc, object, names::relativePath, w.relativePath(i));
        yyjson_mut_obj_add_strcpy(doc, object, names::displayName, w.displayName(i));
        yyjson_mut_obj_add_strcpy(doc, object, names::contentType, w.contentType(i));
        yyjson_mut_obj_add_null(doc, object, names::shareInfo);
        yyjson_mut_val *const references = yyjson_mut_obj_add_arr(doc, object, names::references);
        if (std::size_t const refs = w.referenceCount(i); refs > 0) {
            yyjson_mut_val *const entry = yyjson_mut_arr_add_obj(doc, references);
            yyjson_mut_obj_add_strcpy(doc, entry, names::type, referenceType);
            yyjson_mut_val *const ids = yyjson_mut_obj_add_arr(doc, entry, names::ids);
            for (std::size_t r = 0; r < refs; ++r)
                yyjson_mut_arr_add_int(doc, ids, w.id(w.referenceTarget(i, r)));
            yyjson_mut_val *const relationships = yyjson_mut_obj_add_arr(doc, entry, names::relationships);
            for (std::size_t r = 0; r < refs; ++r) {
                yyjson_mut_val *const relationship = yyjson_mut_arr_add_obj(doc, relationships);
                yyjson_mut_obj_add_int(doc, relationship, names::id, w.id(w.referenceTarget(i, r)));
                yyjson_mut_val *const metadata = yyjson_mut_obj_add_obj(doc, relationship, names::metadata);
                yyjson_mut_obj_add(metadata, yyjson_mut_strcpy(doc, w.relationshipKey()),
                                   yyjson_mut_strcpy(doc, w.relationshipValue(i, r)));
            }
        }
        yyjson_mut_val *const metadata = yyjson_mut_obj_add_obj(doc, object, names::metadata);
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k)
            yyjson_mut_obj_add(metadata, yyjson_mut_strcpy(doc, w.metadataKey(i, k)),
                               yyjson_mut_strcpy(doc, w.metadataValue(i, k)));
    }

    std::size_t size = 0;
    char *const text = yyjson_mut_write(doc, 0, &size);
    if (text == nullptr)
        size = 0;
    else if (out != nullptr)
        out->assign(text, size);
    std::free(text);
    yyjson_mut_doc_free(doc);
    return size;
}

#else

bool yyjsonAvailable()
{
    return false;
}

char const *yyjsonVersion()
{
    return nullptr;
}

std::size_t yyjsonDocument(Workload const &, std::string *)
{
    return 0;
}

#endif

} // namespace bench
