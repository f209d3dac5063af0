#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNAMES_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNAMES_H

// The member names and default values of the document, defined once.
// Lookups are by these fixed names only, never by a caller's metadata key,
// and the names of any one object differ in more than letter case, so a
// case-blind lookup always finds the right member.

namespace velmarin::quillmesh::designdescription::document {

namespace member {
// Root object.
inline constexpr char documentName[] = "name";
inline constexpr char documentVersion[] = "version";
inline constexpr char designDescription[] = "designDescription";
// Description object.
inline constexpr char descriptionId[] = "id";
inline constexpr char descriptionName[] = "name";
inline constexpr char currentVersion[] = "currentVersion";
inline constexpr char designGraphs[] = "designGraphs";
// Design graph object.
inline constexpr char creationDate[] = "creationDate";
inline constexpr char creatingService[] = "creatingService";
inline constexpr char rootIds[] = "rootIds";
inline constexpr char designObjectRefs[] = "designObjectRefs";
inline constexpr char designObjects[] = "designObjects";
// Design object.
inline constexpr char objectId[] = "id";
inline constexpr char version[] = "version";
inline constexpr char about[] = "about";
inline constexpr char relativePath[] = "relativePath";
inline constexpr char displayName[] = "displayName";
inline constexpr char contentType[] = "contentType";
inline constexpr char shareInfo[] = "shareInfo";
inline constexpr char references[] = "references";
inline constexpr char metadata[] = "metadata";
// Reference entry.
inline constexpr char type[] = "type";
inline constexpr char ids[] = "ids";
inline constexpr char relationships[] = "relationships";
// Relationship.
inline constexpr char targetId[] = "id";
inline constexpr char relationshipMetadata[] = "metadata";
} // namespace member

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

} // namespace velmarin::quillmesh::designdescription::document

#endif
