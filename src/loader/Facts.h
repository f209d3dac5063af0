#ifndef DESIGNDESCRIPTION_SRC_LOADER_FACTS_H
#define DESIGNDESCRIPTION_SRC_LOADER_FACTS_H

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// What the reader keeps of a document for the checks that need all of it,
// and for the summary and the drawing. Texts are raw JSON (escapes as they
// stand) and point into the file's bytes, which outlive the facts.
struct Facts {
    // A design object's id where it is given.
    struct ObjectId {
        std::int32_t id;
        std::uint64_t offset;
        std::uint32_t graph;
        std::uint32_t object; // within its graph
    };
    // An id that names a design object: a root, or a reference's target.
    // The offset first, where it packs into 32 bytes.
    struct IdUse {
        std::uint64_t offset;
        std::int32_t id;
        std::uint32_t graph;
        std::uint32_t object; // the object the reference leaves from
        std::uint32_t entry;  // within the object's "references"
        std::uint32_t index;  // within "rootIds" or "ids"
        bool root;
    };
    // Tables that can be grown without a write to each element, for them
    // to be filled in parallel.
    template <typename T>
    struct Uninitialised : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = Uninitialised<U>;
        };
        Uninitialised() = default;
        template <typename U>
        Uninitialised(Uninitialised<U> const &) noexcept
        {
        }
        template <typename U>
        void construct(U *at) noexcept
        {
            ::new (static_cast<void *>(at)) U;
        }
        template <typename U, typename... Args>
        void construct(U *at, Args &&...args)
        {
            ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
        }
    };
    template <typename T>
    using Table = std::vector<T, Uninitialised<T>>;
    Table<ObjectId> objectIds;
    Table<IdUse> idUses;

    // Kept only for the summary and the drawing.
    struct Graph {
        std::string_view creationDate;
        std::string_view creatingService;
        std::uint32_t firstObject = 0;
        std::uint32_t objectCount = 0;
        std::vector<std::int32_t> roots;
    };
    struct Object {
        std::int32_t id = 0;
        std::uint32_t version = 0;
        std::uint32_t graph = 0;
        std::string_view displayName;
        std::string_view relativePath;
        std::uint32_t firstEdge = 0;
        std::uint32_t edgeCount = 0;
    };
    struct Edge {
        std::int32_t to;
        std::string_view type;
        // Its relationship's metadata, in relationshipPairs.
        std::uint32_t firstPair = 0;
        std::uint32_t pairCount = 0;
    };
    bool keepModel = false;
    std::string_view descriptionId;
    std::string_view descriptionName;
    std::string_view currentVersion;
    std::vector<Graph> graphs;
    std::vector<Object> objects;
    std::vector<Edge> edges;
    std::vector<std::pair<std::string_view, std::string_view>> relationshipPairs; // raw key and text
    std::uint64_t relationships = 0;
    std::uint64_t metadataPairs = 0;
    std::unordered_map<std::string_view, std::uint64_t> metadataKeys;
};

} // namespace velmarin::quillmesh::designdescription::loader

#endif
