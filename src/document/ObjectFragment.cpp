/*
 * Builds a design object's nodes by copying a ready-made pattern into a fresh room, then changes
 * them in place. Members are found by their position in that one block. References are kept twice,
 * as nodes for printing and in an index for lookup, and the two must stay in step. So each change
 * to them does the steps that can run out of memory first, and links nodes and fills the index
 * only afterwards.
 */
#include "ObjectFragment.h"

#include "DocumentNames.h"
#include "GrowingText.h"
#include "Nodes.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace velmarin::quillmesh::designdescription::document {

namespace {

// The object's ten nodes and room for its first metadata pairs; then room
// to spare for its first texts.
constexpr std::size_t nodeCount = 10;
constexpr std::size_t metadataRoom = 48;
constexpr std::size_t blockText = metadataRoom;
constexpr std::size_t blockSize = nodes::roomFor(nodeCount, blockText);
constexpr std::size_t spareText = 192;
constexpr std::size_t firstChunk = nodes::roomFor(nodeCount, blockText + spareText);

constexpr std::size_t largestLearned = std::size_t{4} * 1024;
// std::clamp in learnFirstChunk needs its lower bound not to exceed the upper one.
static_assert(blockSize <= largestLearned);

} // namespace

thread_local std::size_t ObjectFragment::s_firstChunk = firstChunk;

// The calls must follow the order of Position, because at() finds a member by counting nodes; the
// names below follow the same order.
void ObjectFragment::makeNodes(nodes::Block &block) noexcept
{
    Node *const object = block.object();
    // The id is set in each copy.
    Node *const first = block.integer(0);
    block.integer(defaults::version);
    for (int i = 0; i < 4; ++i)
        block.staticText(defaults::objectText);
    block.null();
    block.array();
    growing::emptyObject(block, metadataRoom);
    static FixedName const *const names[] = {&member::objectId,     &member::version,     &member::about,
                                             &member::relativePath, &member::displayName, &member::contentType,
                                             &member::shareInfo,    &member::references,  &member::metadata};
    static_assert(std::size(names) == nodeCount - 1 && nodeCount == static_cast<std::size_t>(Position::count));
    nodes::addMembers(object, first, names, std::size(names));
}

unsigned char const *ObjectFragment::pattern() noexcept
{
    struct Pattern {
        alignas(Node) unsigned char bytes[blockSize];
        Pattern() noexcept
        {
            nodes::Block block(bytes, nodeCount);
            makeNodes(block);
        }
    };
    // A static local is initialised once even when several threads make their first object
    // together, and is only read after that.
    static Pattern const made;
    return made.bytes;
}

ObjectFragment::ObjectFragment(std::int32_t id)
{
    if (!m_room.openLeaf(s_firstChunk))
        throw std::bad_alloc();
    void *const memory = m_room.take(blockSize);
    if (memory == nullptr) {
        // The constructor is about to throw, so no caller will have an object on which to call
        // release().
        m_room.release();
        throw std::bad_alloc();
    }
    // One copy for all the nodes; then what points into the block, the
    // links and the metadata's text, is made this block's, and the id set.
    std::memcpy(memory, pattern(), blockSize);
    m_node = static_cast<Node *>(memory);
    // The copied links still lead to the pattern's nodes, which all objects share, so they must be
    // replaced before anything walks or changes the tree.
    layout::appendRun(m_node, at(Position::id), nodeCount - 1);
    Node *const metadata = at(Position::metadata);
    // The metadata's text starts right behind the ten nodes, since the static texts before it take
    // no text room.
    layout::placeTextInRoom(metadata, reinterpret_cast<char *>(m_node + nodeCount), layout::roomCapacity(metadata));
    layout::setInteger(at(Position::id), id);
}

Node *ObjectFragment::at(Position position, int offset) const noexcept
{
    return m_node + static_cast<int>(position) + offset;
}

// Adds 48 bytes to what was used: 1000 gives a chunk of 1048, and noteAdopted then leaves it alone
// while later objects use 984 to 1048. The lower bound keeps room for the constructor's block.
void ObjectFragment::learnFirstChunk(std::size_t used) noexcept
{
    s_firstChunk = std::clamp(used + 3 * learnedSpare / 2, blockSize, largestLearned);
}

void ObjectFragment::release() noexcept
{
    m_room.release();
}

bool ObjectFragment::setText(Text member, std::string_view text) noexcept
{
    // Text counts in the order of the four text nodes: displayName is 2, so its node is 3 + 2 = 5.
    return nodes::setText(m_room, at(Position::firstText, static_cast<int>(member)), text);
}

void ObjectFragment::setVersion(unsigned int version) noexcept
{
    nodes::setInteger(at(Position::version), version);
}

bool ObjectFragment::addMetadata(std::string_view key, std::string_view value) noexcept
{
    return growing::addPair(m_room, at(Position::metadata), key, value);
}

bool ObjectFragment::addReference(std::string_view type, std::int32_t id) noexcept
{
    if (m_references == nullptr) {
        // An index made here stays, empty, if a later step fails; lookups in it simply find
        // nothing.
        void *const memory = m_room.take(sizeof(ReferenceIndex));
        if (memory == nullptr)
            return false;
        m_references = new (memory) ReferenceIndex();
    }
    if (ReferenceEntry *const indexed = m_references->find(type)) {
        // Appending gives the same array as rebuilding it one longer. What
        // can fail comes first, then what cannot.
        TargetTable::Slot *const slot = indexed->targets.place(m_room, id);
        // place only finds a slot, perhaps in a grown table, without marking it used. If addId
        // then fails, the id is still not listed.
        if (slot == nullptr || !growing::addId(m_room, indexed->nodes.ids, id))
            return false;
        indexed->targets.list(*slot, id);
        return true;
    }
    // The same order for a new entry; an empty table places inline.
    ReferenceEntry made;
    // Room in the index is reserved before the entry is made, so that add cannot fail once the
    // nodes exist. If makeEntry fails, the spare room waits for the next type.
    if (!m_references->reserveOne(m_room) || !makeEntry(type, id, made.nodes))
        return false;
    // The id is listed before add, which stores a copy of the entry. The table is still empty, so
    // place needs no memory and its result is used unchecked.
    made.targets.list(*made.targets.place(m_room, id), id);
    m_references->add(made);
    nodes::append(at(Position::references), made.nodes.entry);
    return true;
}

ReferenceChange ObjectFragment::addReferenceMetadata(std::string_view type, std::int32_t id, std::string_view key,
                                                     std::string_view value) noexcept
{
    ReferenceEntry *const indexed = m_references != nullptr ? m_references->find(type) : nullptr;
    // Two levels of null: no pointer means the id is not listed under this type, while a pointer
    // to null means it is listed but has no relationship yet.
    Node **const relationship = indexed != nullptr ? indexed->targets.find(id) : nullptr;
    if (relationship == nullptr)
        return ReferenceChange::notReferenced;
    if (*relationship != nullptr)
        return growing::addRelationshipPair(m_room, *relationship, key, value) ? ReferenceChange::done
                                                                               : ReferenceChange::outOfMemory;
    // The entry is passed by reference, so a new "relationships" array is remembered in the index.
    // The target table is not touched, so `relationship` still points to its slot afterwards.
    Node *const made = addRelationship(indexed->nodes, id, key, value);
    if (made == nullptr)
        return ReferenceChange::outOfMemory;
    *relationship = made;
    return ReferenceChange::done;
}

bool ObjectFragment::makeEntry(std::string_view type, std::int32_t id, EntryNodes &made) noexcept
{
    // The default type is the library's own text, which outlives the tree:
    // the entry refers to it, and the index finds it by its address.
    constexpr std::string_view defaultType(defaults::referenceType, sizeof defaults::referenceType - 1);
    // Compares the address, not the bytes: the same word from a caller's own buffer is copied,
    // since that buffer may not last.
    bool const copied = type.data() != defaultType.data() || type.size() != defaultType.size();
    std::size_t const typeRoom = copied ? nodes::Block::textSize(type.size() + 1) : 0;
    // Three nodes: the entry, its type and its ids. The last two must be made one after the other,
    // because addMembers names and links them as a run.
    nodes::Block block(m_room, 3, typeRoom + growing::arrayRoom);
    if (!block.ok())
        return false;
    Node *const entry = block.object();
    Node *const typeText = copied ? block.text(type.data(), type.size()) : block.staticText(defaults::referenceType);
    Node *const ids = growing::arrayWith(block, id);
    static FixedName const *const names[] = {&member::type, &member::ids};
    nodes::addMembers(entry, typeText, names, std::size(names));
    // The index keeps this view as its key, so it must refer to the node's copy and not to the
    // caller's bytes.
    made = EntryNodes{entry, ids, nullptr, copied ? std::string_view(nodes::textOf(typeText), type.size()) : type};
    return true;
}

Node *ObjectFragment::addRelationship(EntryNodes &entry, std::int32_t id, std::string_view key,
                                      std::string_view value) noexcept
{
    bool const first = entry.relationships == nullptr;
    // The first relationship needs a second node, for the array that holds it.
    nodes::Block block(m_room, first ? 2 : 1, nodes::Block::textSize(growing::relationshipRoom(key, value)));
    if (!block.ok())
        return nullptr;
    Node *const relationships = first ? block.array() : entry.relationships;
    // On failure an array made above stays unlinked and entry.relationships stays null, so the
    // next call starts afresh.
    Node *const relationship = growing::relationshipWith(block, m_room, id, key, value);
    if (relationship == nullptr)
        return nullptr;
    if (first) {
        // The array joins the entry only with its first relationship in it.
        nodes::addMember(entry.entry, member::relationships, relationships);
        entry.relationships = relationships;
    }
    nodes::append(relationships, relationship);
    return relationship;
}

} // namespace velmarin::quillmesh::designdescription::document
