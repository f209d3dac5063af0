/*
 * Builds the fixed outer part of a document in one room, then lets callers change the
 * description's three texts and hang graphs under it; releasing that room ends the whole tree.
 */
#include "DescriptionFragment.h"

#include "DocumentNames.h"
#include "Nodes.h"

#include <new>

namespace velmarin::quillmesh::designdescription::document {

DescriptionFragment::DescriptionFragment()
{
    // Room to spare for the first texts.
    if (!m_room.open(nodes::roomFor(8, 128)))
        throw std::bad_alloc();
    // Eight nodes: the root, the description, five texts and the array.
    nodes::Block block(m_room, 8, 0);
    if (!block.ok()) {
        // A constructor that throws leaves the caller no object to call release() on.
        m_room.release();
        throw std::bad_alloc();
    }
    m_root = block.object();
    Node *const documentName = block.staticText(defaults::documentName);
    Node *const documentVersion = block.staticText(defaults::documentVersion);
    Node *const description = block.object();
    // Slots follow the order of Text, whose value setText uses as the index: currentVersion is 2.
    m_texts[0] = block.staticText(defaults::descriptionId);
    m_texts[1] = block.staticText(defaults::descriptionName);
    m_texts[2] = block.staticText(defaults::currentVersion);
    m_designGraphs = block.array();
    nodes::addMember(m_root, member::documentName, documentName);
    nodes::addMember(m_root, member::documentVersion, documentVersion);
    nodes::addMember(description, member::descriptionId, m_texts[0]);
    nodes::addMember(description, member::descriptionName, m_texts[1]);
    nodes::addMember(description, member::currentVersion, m_texts[2]);
    nodes::addMember(description, member::designGraphs, m_designGraphs);
    nodes::addMember(m_root, member::designDescription, description);
}

void DescriptionFragment::release() noexcept
{
    m_room.release();
}

bool DescriptionFragment::setText(Text member, std::string_view text) noexcept
{
    return nodes::setText(m_room, m_texts[static_cast<int>(member)], text);
}

void DescriptionFragment::adopt(GraphFragment &graph) noexcept
{
    // Linking puts the graph into the printed tree; taking over its room makes release() free it
    // too.
    nodes::append(m_designGraphs, graph.node());
    m_room.adopt(graph.room());
}

} // namespace velmarin::quillmesh::designdescription::document
