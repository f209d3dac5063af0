#ifndef DESIGNDESCRIPTION_BENCH_WORKLOAD_H
#define DESIGNDESCRIPTION_BENCH_WORKLOAD_H

// The input that every contender turns into the same document: one design
// graph of `count` design objects in one of four shapes. The texts are
// plain ASCII, so no JSON writer has a reason to escape anything.

#include "document/DocumentLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class Shape {
    // Each object references its predecessor, with one relationship pair;
    // every tenth object is a root.
    chain,
    // The first object references all the others, one relationship pair
    // per target; it is the only root.
    hub,
    // Many metadata pairs per object; every tenth object is a root.
    wideMetadata,
    // Every object is a root.
    manyRoots,
};

char const *shapeName(Shape shape);
// False when `name` names no shape.
bool parseShape(std::string const &name, Shape &shape);

inline constexpr Shape allShapes[] = {Shape::chain, Shape::hub, Shape::wideMetadata, Shape::manyRoots};

namespace layout = velmarin::quillmesh::designdescription::layout;

// The document's member names, from the library's layout, as the JSON
// writers take them.
namespace names {
inline constexpr char const *name = layout::root::name.data();
inline constexpr char const *version = layout::object::version.data();
inline constexpr char const *designDescription = layout::root::designDescription.data();
inline constexpr char const *id = layout::object::id.data();
inline constexpr char const *currentVersion = layout::description::currentVersion.data();
inline constexpr char const *designGraphs = layout::description::designGraphs.data();
inline constexpr char const *creationDate = layout::graph::creationDate.data();
inline constexpr char const *creatingService = layout::graph::creatingService.data();
inline constexpr char const *rootIds = layout::graph::rootIds.data();
inline constexpr char const *designObjectRefs = layout::graph::designObjectRefs.data();
inline constexpr char const *designObjects = layout::graph::designObjects.data();
inline constexpr char const *about = layout::object::about.data();
inline constexpr char const *relativePath = layout::object::relativePath.data();
inline constexpr char const *displayName = layout::object::displayName.data();
inline constexpr char const *contentType = layout::object::contentType.data();
inline constexpr char const *shareInfo = layout::object::shareInfo.data();
inline constexpr char const *references = layout::object::references.data();
inline constexpr char const *metadata = layout::object::metadata.data();
inline constexpr char const *type = layout::entry::type.data();
inline constexpr char const *ids = layout::entry::ids.data();
inline constexpr char const *relationships = layout::entry::relationships.data();
} // namespace names

inline constexpr char const *documentName = layout::defaults::documentName;
inline constexpr char const *documentVersion = layout::defaults::documentVersion;
inline constexpr char descriptionId[] = "bench-design-0001";
inline constexpr char descriptionName[] = "Benchmark assembly";
inline constexpr char currentVersion[] = "3";
inline constexpr char creatingService[] = "bench-modeler";
inline constexpr char const *referenceType = layout::defaults::referenceType;
inline constexpr std::size_t wideMetadataPairs = 32;

class Workload {
public:
    Workload(Shape shape, std::size_t count);

    Shape shape() const { return m_shape; }
    std::size_t count() const { return m_count; }

    // Id of object 0; object i has firstId + i. The library draws its ids
    // from a process-wide counter, so the peers are told where it stands.
    std::int32_t firstId = 1;
    // Graph creation date as the library prints it (local time).
    std::string creationDate;

    std::int32_t id(std::size_t i) const { return firstId + static_cast<std::int32_t>(i); }

    char const *relativePath(std::size_t i) const { return m_texts.data() + m_pathOffsets[i]; }
    char const *displayName(std::size_t i) const { return m_texts.data() + m_nameOffsets[i]; }
    char const *contentType(std::size_t i) const;
    unsigned int version(std::size_t i) const { return static_cast<unsigned int>(i % 7 + 1); }

    std::size_t metadataCount() const { return m_shape == Shape::wideMetadata ? wideMetadataPairs : 2; }
    char const *metadataKey(std::size_t i, std::size_t k) const;
    char const *metadataValue(std::size_t i, std::size_t k) const;

    std::size_t referenceCount(std::size_t i) const
    {
        switch (m_shape) {
        case Shape::chain:
            return i > 0 ? 1 : 0;
        case Shape::hub:
            return i == 0 ? m_count - 1 : 0;
        default:
            return 0;
        }
    }
    // Index of the r-th target of object i.
    std::size_t referenceTarget(std::size_t i, std::size_t r) const { return m_shape == Shape::chain ? i - 1 : r + 1; }
    // The one relationship pair of each reference.
    char const *relationshipKey() const { return m_shape == Shape::chain ? "joint" : "quantity"; }
    char const *relationshipValue(std::size_t i, std::size_t r) const;

    bool isRoot(std::size_t i) const
    {
        switch (m_shape) {
        case Shape::hub:
            return i == 0;
        case Shape::manyRoots:
            return true;
        default:
            return i % 10 == 0;
        }
    }

private:
    Shape m_shape;
    std::size_t m_count;
    // All per-object texts, NUL-separated; offsets rather than pointers so
    // that growing the text cannot leave them dangling.
    std::vector<char> m_texts;
    std::vector<std::uint32_t> m_pathOffsets;
    std::vector<std::uint32_t> m_nameOffsets;
};

// The current local time, formatted as the library formats creation dates.
std::string localCreationDate();

} // namespace bench

#endif
