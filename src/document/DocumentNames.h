#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNAMES_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNAMES_H

#include <cstddef>

// The member names and default values of the document, defined once. The
// names of any one object differ in more than letter case, so that even a
// case-blind lookup, as cJSON's is, finds the right member.

namespace velmarin::quillmesh::designdescription::document {

// A member name fixed by the document's layout: static, needing no escape,
// with its length in the byte before it and room after it, so that printing
// copies it in one piece without measuring it or looking for escapes.
struct FixedName {
    // What printing copies of `text`, whatever the name's length.
    static constexpr std::size_t copied = 24;
    unsigned char length;
    char text[copied + 1];
};

template <std::size_t N>
constexpr FixedName fixedName(char const (&name)[N])
{
    static_assert(N - 1 <= FixedName::copied, "a member name of at most 24 bytes");
    FixedName fixed{static_cast<unsigned char>(N - 1), {}};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        // Not a constant expression, so a name that would need an escape
        // does not compile.
        if (name[i] < 0x20 || name[i] == '"' || name[i] == '\\')
            throw "a member name that needs no escape";
        fixed.text[i] = name[i];
    }
    return fixed;
}

namespace member {
// Root object.
inline constexpr FixedName documentName = fixedName("name");
inline constexpr FixedName documentVersion = fixedName("version");
inline constexpr FixedName designDescription = fixedName("designDescription");
// Description object.
inline constexpr FixedName descriptionId = fixedName("id");
inline constexpr FixedName descriptionName = fixedName("name");
inline constexpr FixedName currentVersion = fixedName("currentVersion");
inline constexpr FixedName designGraphs = fixedName("designGraphs");
// Design graph object.
inline constexpr FixedName creationDate = fixedName("creationDate");
inline constexpr FixedName creatingService = fixedName("creatingService");
inline constexpr FixedName rootIds = fixedName("rootIds");
inline constexpr FixedName designObjectRefs = fixedName("designObjectRefs");
inline constexpr FixedName designObjects = fixedName("designObjects");
// Design object.
inline constexpr FixedName objectId = fixedName("id");
inline constexpr FixedName version = fixedName("version");
inline constexpr FixedName about = fixedName("about");
inline constexpr FixedName relativePath = fixedName("relativePath");
inline constexpr FixedName displayName = fixedName("displayName");
inline constexpr FixedName contentType = fixedName("contentType");
inline constexpr FixedName shareInfo = fixedName("shareInfo");
inline constexpr FixedName references = fixedName("references");
inline constexpr FixedName metadata = fixedName("metadata");
// Reference entry.
inline constexpr FixedName type = fixedName("type");
inline constexpr FixedName ids = fixedName("ids");
inline constexpr FixedName relationships = fixedName("relationships");
// Relationship.
inline constexpr FixedName targetId = fixedName("id");
inline constexpr FixedName relationshipMetadata = fixedName("metadata");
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
