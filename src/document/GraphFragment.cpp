/*
 * Builds the tree of one graph. The constructor makes the head object and its five members from a
 * single block in m_room, and keeps pointers to the nodes that setCreatingService, addRoot and
 * adopt work on later.
 */
#include "GraphFragment.h"

#include "DocumentNames.h"
#include "GrowingText.h"
#include "Nodes.h"

#include <cstring>
#include <new>

namespace velmarin::quillmesh::designdescription::document {

GraphFragment::GraphFragment(char const *creationDate)
{
    std::size_t const dateLength = std::strlen(creationDate);
    // The extra byte is for the NUL, which strlen leaves out. The 64 spare bytes below enlarge the
    // room only, not the block's share of it.
    std::size_t const textRoom = nodes::Block::textSize(dateLength + 1);
    // Room to spare for the first root ids.
    if (!m_room.open(nodes::roomFor(6, textRoom + 64)))
        throw std::bad_alloc();
    nodes::Block block(m_room, 6, textRoom);
    if (!block.ok()) {
        // A constructor that throws gets no call of its own destructor, so the room is released
        // first.
        m_room.release();
        throw std::bad_alloc();
    }
    m_node = block.object();
    Node *const date = block.text(creationDate, dateLength);
    m_creatingService = block.staticText(defaults::creatingService);
    m_rootIds = growing::emptyArray(block);
    Node *const designObjectRefs = block.array();
    m_designObjects = block.array();
    nodes::addMember(m_node, member::creationDate, date);
    nodes::addMember(m_node, member::creatingService, m_creatingService);
    nodes::addMember(m_node, member::rootIds, m_rootIds);
    nodes::addMember(m_node, member::designObjectRefs, designObjectRefs);
    nodes::addMember(m_node, member::designObjects, m_designObjects);
}

void GraphFragment::release() noexcept
{
    m_room.release();
}

bool GraphFragment::setCreatingService(std::string_view text) noexcept
{
    return nodes::setText(m_room, m_creatingService, text);
}

void GraphFragment::adopt(ObjectFragment &object) noexcept
{
    // No step here reports a failure, whereas setCreatingService and addRoot return a result to
    // check.
    nodes::append(m_designObjects, object.node());
    object.noteAdopted();
    m_room.adopt(object.room());
}

bool GraphFragment::addRoot(std::int32_t id) noexcept
{
    return growing::addId(m_room, m_rootIds, id);
}

} // namespace velmarin::quillmesh::designdescription::document
