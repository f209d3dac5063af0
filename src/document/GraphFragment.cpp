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
    // Six nodes, the date, and room to spare for the first root ids.
    if (!m_room.open(nodes::roomFor(6, dateLength + 1 + 64)))
        throw std::bad_alloc();
    Room &r = m_room;
    m_node = nodes::object(r);
    Node *const date = nodes::text(r, creationDate, dateLength);
    m_creatingService = nodes::staticText(r, defaults::creatingService);
    m_rootIds = growing::emptyArray(r);
    Node *const designObjectRefs = nodes::array(r);
    m_designObjects = nodes::array(r);
    if (m_node == nullptr || date == nullptr || m_creatingService == nullptr || m_rootIds == nullptr
        || designObjectRefs == nullptr || m_designObjects == nullptr) {
        m_room.release();
        throw std::bad_alloc();
    }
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

bool GraphFragment::setCreatingService(char const *text) noexcept
{
    return nodes::setText(m_room, m_creatingService, text);
}

void GraphFragment::adopt(ObjectFragment &object) noexcept
{
    nodes::append(m_designObjects, object.node());
    m_room.adopt(object.room());
}

bool GraphFragment::addRoot(std::int32_t id) noexcept
{
    return growing::addId(m_room, m_rootIds, id);
}

} // namespace velmarin::quillmesh::designdescription::document
