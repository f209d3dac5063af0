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
    Room &r = m_room;
    m_node = nodes::object(r);
    Node *const idNode = nodes::integer(r, id);
    m_version = nodes::version(r, defaults::version);
    for (Node *&text : m_texts)
        text = nodes::staticText(r, defaults::objectText);
    Node *const shareInfo = nodes::null(r);
    m_references = nodes::array(r);
    m_metadata = growing::emptyObject(r);
    // The first chunk holds all of them; only the first can fail.
    if (m_node == nullptr || idNode == nullptr || m_version == nullptr || m_texts[3] == nullptr || shareInfo == nullptr
        || m_references == nullptr || m_metadata == nullptr) {
        m_room.release();
        throw std::bad_alloc();
    }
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
    nodes::setVersion(m_version, version);
}

bool ObjectFragment::addMetadata(char const *key, char const *value) noexcept
{
    return growing::addPair(m_room, m_metadata, key, value);
}

bool ObjectFragment::makeEntry(char const *type, std::int32_t id, EntryNodes &made) noexcept
{
    Node *const entry = nodes::object(m_room);
    Node *const typeText = nodes::text(m_room, type, std::strlen(type));
    Node *const ids = growing::arrayWith(m_room, id);
    if (entry == nullptr || typeText == nullptr || ids == nullptr)
        return false;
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
    Node *const relationships = entry.relationships != nullptr ? entry.relationships : nodes::array(m_room);
    Node *const relationship = nodes::object(m_room);
    Node *const idNode = nodes::integer(m_room, id);
    Node *const metadata = growing::objectWith(m_room, key, value);
    if (relationships == nullptr || relationship == nullptr || idNode == nullptr || metadata == nullptr)
        return nullptr;
    nodes::addMember(relationship, member::targetId, idNode);
    nodes::addMember(relationship, member::relationshipMetadata, metadata);
    if (entry.relationships == nullptr) {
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
