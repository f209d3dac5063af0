#include "DescriptionFragment.h"

#include "DocumentNames.h"
#include "Nodes.h"

#include <new>

namespace velmarin::quillmesh::designdescription::document {

DescriptionFragment::DescriptionFragment()
{
    // Eight nodes, and room to spare for the first texts.
    if (!m_room.open(nodes::roomFor(8, 128)))
        throw std::bad_alloc();
    Room &r = m_room;
    m_root = nodes::object(r);
    Node *const documentName = nodes::staticText(r, defaults::documentName);
    Node *const documentVersion = nodes::staticText(r, defaults::documentVersion);
    m_description = nodes::object(r);
    m_texts[0] = nodes::staticText(r, defaults::descriptionId);
    m_texts[1] = nodes::staticText(r, defaults::descriptionName);
    m_texts[2] = nodes::staticText(r, defaults::currentVersion);
    m_designGraphs = nodes::array(r);
    if (m_root == nullptr || documentName == nullptr || documentVersion == nullptr || m_description == nullptr
        || m_texts[0] == nullptr || m_texts[1] == nullptr || m_texts[2] == nullptr || m_designGraphs == nullptr) {
        m_room.release();
        throw std::bad_alloc();
    }
    nodes::addMember(m_root, member::documentName, documentName);
    nodes::addMember(m_root, member::documentVersion, documentVersion);
    nodes::addMember(m_description, member::descriptionId, m_texts[0]);
    nodes::addMember(m_description, member::descriptionName, m_texts[1]);
    nodes::addMember(m_description, member::currentVersion, m_texts[2]);
    nodes::addMember(m_description, member::designGraphs, m_designGraphs);
    nodes::addMember(m_root, member::designDescription, m_description);
}

void DescriptionFragment::release() noexcept
{
    m_room.release();
}

bool DescriptionFragment::setText(Text member, char const *text) noexcept
{
    return nodes::setText(m_room, m_texts[static_cast<int>(member)], text);
}

void DescriptionFragment::adopt(GraphFragment &graph) noexcept
{
    nodes::append(m_designGraphs, graph.node());
    m_room.adopt(graph.room());
}

} // namespace velmarin::quillmesh::designdescription::document
