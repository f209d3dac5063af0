#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_GRAPHFRAGMENT_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_GRAPHFRAGMENT_H

#include "Node.h"
#include "ObjectFragment.h"
#include "Room.h"

#include <cstdint>
#include <string_view>

namespace velmarin::quillmesh::designdescription::document {

// A design graph's nodes and the room they live in, which takes in the
// rooms of the objects that the graph adopts.
class GraphFragment {
public:
    // The graph with its five members at their defaults, dated
    // `creationDate`. Throws std::bad_alloc when memory runs out.
    explicit GraphFragment(char const *creationDate);
    GraphFragment(GraphFragment const &) = delete;
    GraphFragment &operator=(GraphFragment const &) = delete;

    // Frees the graph's memory and that of the objects it adopted, unless a
    // description has adopted the graph.
    void release() noexcept;

    Node *node() const noexcept { return m_node; }
    Room &room() noexcept { return m_room; }

    // False, with the graph unchanged, when out of memory.
    bool setCreatingService(std::string_view text) noexcept;
    // Appends the object's node to "designObjects"; from now on the graph's
    // room owns the object's memory. Cannot fail.
    void adopt(ObjectFragment &object) noexcept;
    // Appends an id to "rootIds"; false, with the graph unchanged, when out
    // of memory.
    bool addRoot(std::int32_t id) noexcept;

private:
    Room m_room;
    Node *m_node = nullptr;
    Node *m_creatingService = nullptr;
    Node *m_rootIds = nullptr;
    Node *m_designObjects = nullptr;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
