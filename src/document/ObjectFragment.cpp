#include "ObjectFragment.h"

#include "DocumentNames.h"
#include "GrowingText.h"
#include "Nodes.h"

#include <cstring>
#include <new>

namespace velmarin::quillmesh::designdescription::document {

namespace {

// The object's ten nodes and its two integers, with room to spare for its
// first texts and metadata: most objects need no second chunk.
constexpr std::size_t spareText = 256;
std::size_t const firstChunk = nodes::roomFor(10, 2 * nodes::integerRoom + spareText);

} // namespace

ObjectFragment::ObjectFragment(std::int32_t id)
{
    if (!m_room.open(firstChunk))
        throw std::bad_alloc();
    nodes::Block block(m_room, 10, 2 * nodes::integerRoom);
    if (!block.ok()) {
        m_room.release();
        throw std::bad_alloc();
    }
    m_node = block.object();
    Node *const idNode = block.integer(id);
    m_version = block.integer(defaults::version);
    for (Node *&text : m_texts)
        text = block.staticText(defaults::objectText);
    Node *const shareInfo = block.null();
    m_references = block.array();
    m_metadata = growing::emptyObject(block);
    nodes::addMember(m_node, member::objectId, idNode);
    nodes::addMember(m_node, member::version, m_version);
    nodes::addMember(m_node, member::about, m_texts[0]);
    nodes::addMember(m_node, member::relativePath, m_texts[1]);
    nodes::addMember(m_node, member::displayName, m_texts[2]);
    nodes::addMember(m_node, member::contentType, m_texts[3]);
    nodes::addMember(m_node, member::shareInfo, shareInfo);
    nodes::addMember(m_node, member::references, m_references);
    nodes::addMember(m_node, member::metadata, m_metadata);
}

void ObjectFragment::release() noexcept
{
    m_room.release();
}

bool ObjectFragment::setText(Text member, char const *text) noexcept
{
    return nodes::setText(m_room, m_texts[static_cast<int>(member)], text);
}

void ObjectFragment::setVersion(unsigned int version) noexcept
{
    nodes::setInteger(m_version, version);
}

bool ObjectFragment::addMetadata(char const *key, char const *value) noexcept
{
    return growing::addPair(m_room, m_metadata, key, value);
}

bool ObjectFragment::makeEntry(char const *type, std::int32_t id, EntryNodes &made) noexcept
{
    std::size_t const typeLength = std::strlen(type);
    nodes::Block block(m_room, 3, nodes::Block::textSize(typeLength + 1) + growing::arrayRoom);
    if (!block.ok())
        return false;
    Node *const entry = block.object();
    Node *const typeText = block.text(type, typeLength);
    Node *const ids = growing::arrayWith(block, id);
    nodes::addMember(entry, member::type, typeText);
    nodes::addMember(entry, member::ids, ids);
    made = EntryNodes{entry, ids, nullptr, nodes::textOf(typeText)};
    return true;
}

void ObjectFragment::linkEntry(EntryNodes const &made) noexcept
{
    nodes::append(m_references, made.entry);
}

bool ObjectFragment::addId(EntryNodes const &entry, std::int32_t id) noexcept
{
    return growing::addId(m_room, entry.ids, id);
}

Node *ObjectFragment::addRelationship(EntryNodes &entry, std::int32_t id, char const *key, char const *value) noexcept
{
    growing::Pair const pair(key, value);
    bool const first = entry.relationships == nullptr;
    nodes::Block block(m_room, first ? 4 : 3, nodes::integerRoom + nodes::Block::textSize(pair.objectRoom()));
    if (!block.ok())
        return nullptr;
    Node *const relationships = first ? block.array() : entry.relationships;
    Node *const relationship = block.object();
    Node *const idNode = block.integer(id);
    Node *const metadata = growing::objectWith(block, pair);
    nodes::addMember(relationship, member::targetId, idNode);
    nodes::addMember(relationship, member::relationshipMetadata, metadata);
    if (first) {
        // The array joins the entry only with its first relationship in it.
        nodes::addMember(entry.entry, member::relationships, relationships);
        entry.relationships = relationships;
    }
    nodes::append(relationships, relationship);
    return metadata;
}

bool ObjectFragment::addPair(Node *metadata, char const *key, char const *value) noexcept
{
    return growing::addPair(m_room, metadata, key, value);
}

} // namespace velmarin::quillmesh::designdescription::document
