#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTLAYOUT_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTLAYOUT_H

// The layout of the document, written once for the library that writes it
// and the programs that read it (the command-line reader, the benchmark):
// each kind of object's members in the order they stand, and the defaults.
// Plain C++ with no JSON library, so that anything can include it.

#include <string_view>

namespace velmarin::quillmesh::designdescription::layout {

// The root object.
namespace root {
inline constexpr std::string_view name = "name";
inline constexpr std::string_view version = "version";
inline constexpr std::string_view designDescription = "designDescription";
inline constexpr std::string_view members[] = {name, version, designDescription};
} // namespace root

// The description object.
namespace description {
inline constexpr std::string_view id = "id";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view currentVersion = "currentVersion";
inline constexpr std::string_view designGraphs = "designGraphs";
inline constexpr std::string_view members[] = {id, name, currentVersion, designGraphs};
} // namespace description

// A design graph object.
namespace graph {
inline constexpr std::string_view creationDate = "creationDate";
inline constexpr std::string_view creatingService = "creatingService";
inline constexpr std::string_view rootIds = "rootIds";
inline constexpr std::string_view designObjectRefs = "designObjectRefs";
inline constexpr std::string_view designObjects = "designObjects";
inline constexpr std::string_view members[] = {creationDate, creatingService, rootIds, designObjectRefs, designObjects};
} // namespace graph

// A design object.
namespace object {
inline constexpr std::string_view id = "id";
inline constexpr std::string_view version = "version";
inline constexpr std::string_view about = "about";
inline constexpr std::string_view relativePath = "relativePath";
inline constexpr std::string_view displayName = "displayName";
inline constexpr std::string_view contentType = "contentType";
inline constexpr std::string_view shareInfo = "shareInfo";
inline constexpr std::string_view references = "references";
inline constexpr std::string_view metadata = "metadata";
inline constexpr std::string_view members[] = {id,          version,   about,      relativePath, displayName,
                                               contentType, shareInfo, references, metadata};
} // namespace object

// A reference entry of an object's "references".
namespace entry {
inline constexpr std::string_view type = "type";
inline constexpr std::string_view ids = "ids";
inline constexpr std::string_view relationships = "relationships";
inline constexpr std::string_view members[] = {type, ids, relationships};
} // namespace entry

// A relationship of an entry's "relationships".
namespace relationship {
inline constexpr std::string_view id = "id";
inline constexpr std::string_view metadata = "metadata";
inline constexpr std::string_view members[] = {id, metadata};
} // namespace relationship

// What a new document, graph and object hold. NUL-terminated, for the
// library's C strings.
namespace defaults {
inline constexpr char documentName[] = "Velmarin Design Description";
inline constexpr char documentVersion[] = "0.1";
inline constexpr char descriptionId[] = "";
inline constexpr char descriptionName[] = "";
inline constexpr char currentVersion[] = "1";
inline constexpr char creatingService[] = "";
inline constexpr unsigned int version = 0;
inline constexpr char objectText[] = "";
inline constexpr char referenceType[] = "x-ref";
// strftime format of a graph's creation date, local time.
inline constexpr char creationDateFormat[] = "%Y-%m-%d %H:%M:%S";
} // namespace defaults

} // namespace velmarin::quillmesh::designdescription::layout

#endif
