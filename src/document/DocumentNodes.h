#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNODES_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNODES_H

#include <cjson/cJSON.h>

#include <cstdint>

// The helpers rely on how cJSON 1.7.15 links, names and frees nodes (the
// results of its add calls, constant names, references, raw nodes).
#if CJSON_VERSION_MAJOR != 1 || CJSON_VERSION_MINOR != 7 || CJSON_VERSION_PATCH < 15
#error "cJSON 1.7.15 or a later 1.7 release is required"
#endif
#include <memory>

// Making, reading and linking the nodes of the document. Every function
// either completes or leaves the tree as it was; the ones that take a node
// take it in every case and free it when they cannot link it, so a caller
// never has to track who owns a node after a failed call.

namespace velmarin::quillmesh::designdescription::document {

struct NodeDeleter {
    void operator()(cJSON *node) const noexcept { cJSON_Delete(node); }
};
// A node that belongs to no tree yet.
using OwnedNode = std::unique_ptr<cJSON, NodeDeleter>;

// A string node holding a copy of `text`; null when out of memory.
cJSON *makeText(char const *text);
// A string node that refers to a static default text instead of copying it;
// a setter puts a copy in its place. Null when out of memory.
cJSON *makeDefaultText(char const *staticText);
// An integer node for a design object id; null when out of memory.
cJSON *makeId(std::int32_t id);
// An integer node for a design object version; null when out of memory.
cJSON *makeVersion(unsigned int version);
// An array holding the one id; null when out of memory.
cJSON *makeIdList(std::int32_t id);
// Sets a version node made by makeVersion in place.
void setVersion(cJSON *integer, unsigned int version);

// Appends `value` to `object` under a fixed member name. Takes `value`;
// false (and `value` freed) when it is null or cannot be linked.
bool addMember(cJSON *object, char const *name, cJSON *value);
// Appends `value` to `array`. Takes `value`; false when it is null.
bool appendElement(cJSON *array, cJSON *value);
// Puts `value` in the place and under the name of `member`, one of
// `object`'s members, frees the old member and points `member` at `value`.
// Takes `value`; false (and `value` freed) when it is null.
bool replaceMember(cJSON *object, cJSON *&member, cJSON *value);
// Appends the string member `key: value`, both copied from the caller's
// text. False, with `object` unchanged, when out of memory.
bool addTextMember(cJSON *object, char const *key, char const *value);

} // namespace velmarin::quillmesh::designdescription::document

#endif
