#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNAMES_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_DOCUMENTNAMES_H

#include "DocumentLayout.h"

#include <cstddef>
#include <string_view>

// The document's member names as the printer copies them, made from the
// layout. The names of any one object differ in more than letter case, so
// that even a case-blind lookup, as cJSON's is, finds the right member.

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

constexpr FixedName fixedName(std::string_view name)
{
    // Not constant expressions, so a name too long or one that would need
    // an escape does not compile.
    if (name.size() > FixedName::copied)
        throw "a member name of at most 24 bytes";
    FixedName fixed{static_cast<unsigned char>(name.size()), {}};
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] < 0x20 || name[i] == '"' || name[i] == '\\')
            throw "a member name that needs no escape";
        fixed.text[i] = name[i];
    }
    return fixed;
}

namespace member {
// Root object.
inline constexpr FixedName documentName = fixedName(layout::root::name);
inline constexpr FixedName documentVersion = fixedName(layout::root::version);
inline constexpr FixedName designDescription = fixedName(layout::root::designDescription);
// Description object.
inline constexpr FixedName descriptionId = fixedName(layout::description::id);
inline constexpr FixedName descriptionName = fixedName(layout::description::name);
inline constexpr FixedName currentVersion = fixedName(layout::description::currentVersion);
inline constexpr FixedName designGraphs = fixedName(layout::description::designGraphs);
// Design graph object.
inline constexpr FixedName creationDate = fixedName(layout::graph::creationDate);
inline constexpr FixedName creatingService = fixedName(layout::graph::creatingService);
inline constexpr FixedName rootIds = fixedName(layout::graph::rootIds);
inline constexpr FixedName designObjectRefs = fixedName(layout::graph::designObjectRefs);
inline constexpr FixedName designObjects = fixedName(layout::graph::designObjects);
// Design object.
inline constexpr FixedName objectId = fixedName(layout::object::id);
inline constexpr FixedName version = fixedName(layout::object::version);
inline constexpr FixedName about = fixedName(layout::object::about);
inline constexpr FixedName relativePath = fixedName(layout::object::relativePath);
inline constexpr FixedName displayName = fixedName(layout::object::displayName);
inline constexpr FixedName contentType = fixedName(layout::object::contentType);
inline constexpr FixedName shareInfo = fixedName(layout::object::shareInfo);
inline constexpr FixedName references = fixedName(layout::object::references);
inline constexpr FixedName metadata = fixedName(layout::object::metadata);
// Reference entry.
inline constexpr FixedName type = fixedName(layout::entry::type);
inline constexpr FixedName ids = fixedName(layout::entry::ids);
inline constexpr FixedName relationships = fixedName(layout::entry::relationships);
} // namespace member

namespace defaults = layout::defaults;

} // namespace velmarin::quillmesh::designdescription::document

#endif
