#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_OBJECTFRAGMENT_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_OBJECTFRAGMENT_H

#include "Node.h"
#include "Room.h"

#include <cstdint>

namespace velmarin::quillmesh::designdescription::document {

// The nodes of one reference entry that are changed after it is made.
struct EntryNodes {
    Node *entry = nullptr;
    Node *ids = nullptr;
    // Null until the entry's first relationship.
    Node *relationships = nullptr;
    // The entry's own copy of its type, as long-lived as the entry.
    char const *type = nullptr;
};

// A design object's nodes, with its reference entries and relationships,
// and the room they live in. Every change either completes or, out of
// memory, leaves the nodes as they were and says false (or null).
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

    Node *node() const noexcept { return m_node; }
    Room &room() noexcept { return m_room; }

    bool setText(Text member, char const *text) noexcept;
    void setVersion(unsigned int version) noexcept;
    bool addMetadata(char const *key, char const *value) noexcept;

    // Makes an entry of `type` holding `id`, and then appends it to
    // "references", which cannot fail: what can fail on the caller's side
    // comes between the two.
    bool makeEntry(char const *type, std::int32_t id, EntryNodes &made) noexcept;
    void linkEntry(EntryNodes const &made) noexcept;
    // Appends `id` to the entry's "ids".
    bool addId(EntryNodes const &entry, std::int32_t id) noexcept;
    // Appends a relationship for `id` holding the one pair to the entry's
    // "relationships", which it adds to the entry first if there is none;
    // returns the relationship's "metadata" object.
    Node *addRelationship(EntryNodes &entry, std::int32_t id, char const *key, char const *value) noexcept;
    // Appends a pair to a relationship's "metadata" object.
    bool addPair(Node *metadata, char const *key, char const *value) noexcept;

private:
    // The object's nodes stand in one block, in member order after the
    // object itself, so that a member is found without a pointer of its
    // own.
    enum class Position { id = 1, version, firstText, shareInfo = firstText + 4, references, metadata, count };
    Node *at(Position position, int offset = 0) const noexcept;

    Room m_room;
    Node *m_node = nullptr;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
