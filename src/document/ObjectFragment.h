#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_OBJECTFRAGMENT_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_OBJECTFRAGMENT_H

#include "Node.h"
#include "ReferenceIndex.h"
#include "Room.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmarin::quillmesh::designdescription::document {

namespace nodes {
class Block;
}

// What a change of the references did.
enum class ReferenceChange { done, outOfMemory, notReferenced };

// A design object's nodes, with its reference entries and relationships,
// the index of those, and the room they live in. Every change either
// completes or, out of memory, leaves the object as it was and says false
// (or outOfMemory).
class ObjectFragment {
public:
    enum class Text { about, relativePath, displayName, contentType };

    // The object with its nine members at their defaults and the id given.
    // Throws std::bad_alloc when memory runs out.
    explicit ObjectFragment(std::int32_t id);
    ObjectFragment(ObjectFragment const &) = delete;
    ObjectFragment &operator=(ObjectFragment const &) = delete;

    // Frees the object's memory, with that of everything below it, unless
    // a graph has adopted it.
    void release() noexcept;

    // Says that a graph adopted the object, which sizes the first chunk of
    // the objects made after it.
    void noteAdopted() const noexcept
    {
        std::size_t const used = m_room.used();
        std::size_t const chunk = s_firstChunk;
        if (used > chunk || used + 2 * learnedSpare < chunk)
            learnFirstChunk(used);
    }

    Node *node() const noexcept { return m_node; }
    Room &room() noexcept { return m_room; }

    // Texts come measured, with no NUL among their bytes.
    bool setText(Text member, std::string_view text) noexcept;
    void setVersion(unsigned int version) noexcept;
    bool addMetadata(std::string_view key, std::string_view value) noexcept;

    // Appends `id` to the "ids" of the entry of `type`, which it makes and
    // appends to "references" first if there is none. Types are equal when
    // their bytes are.
    bool addReference(std::string_view type, std::int32_t id) noexcept;
    // Appends the pair to the metadata of the relationship of `id` in the
    // entry of `type`, which it makes first if there is none; notReferenced,
    // with nothing changed, when that entry does not list `id`.
    ReferenceChange addReferenceMetadata(std::string_view type, std::int32_t id, std::string_view key,
                                         std::string_view value) noexcept;

private:
    // The object's nodes stand in one block, in member order after the
    // object itself, so that a member is found without a pointer of its
    // own.
    enum class Position { id = 1, version, firstText, shareInfo = firstText + 4, references, metadata, count };
    Node *at(Position position, int offset = 0) const noexcept;
    // Makes the object's nodes, in the order of Position, with the id 0.
    static void makeNodes(nodes::Block &block) noexcept;
    // The nodes and first text of a new object, made once by makeNodes;
    // each object starts as a copy of them.
    static unsigned char const *pattern() noexcept;

    // An entry of `type` holding `id`, made in the room and not yet in
    // "references".
    bool makeEntry(std::string_view type, std::int32_t id, EntryNodes &made) noexcept;
    // Appends a relationship for `id` holding the one pair to the entry's
    // "relationships", which it adds to the entry first if there is none;
    // returns the relationship, or null when out of memory.
    Node *addRelationship(EntryNodes &entry, std::int32_t id, std::string_view key, std::string_view value) noexcept;

    // A new object's first chunk holds what an object adopted lately on
    // the thread took, with some to spare, so that a document of objects
    // alike (most hosts fill an object before they add it to its graph)
    // grows no room at all. It changes only when an object leaves the band
    // of learnedSpare. Each thread's own, so that threads building unlike
    // documents do not size each other's objects.
    static constexpr std::size_t learnedSpare = 32;
    static thread_local std::size_t s_firstChunk;
    static void learnFirstChunk(std::size_t used) noexcept;

    Room m_room;
    Node *m_node = nullptr;
    // There is one entry per type and one relationship per target, in the
    // nodes as in the index, so a lookup finds what a walk from the first
    // element would. Made in the room with the first reference.
    ReferenceIndex *m_references = nullptr;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
