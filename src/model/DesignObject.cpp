#include "DesignObjectImpl.h"

#include "IdCounter.h"

#include "../document/DocumentNames.h"
#include "../document/DocumentNodes.h"

#include <cstring>
#include <new>
#include <utility>

namespace velmarin::quillmesh::designdescription {

using namespace document;

namespace {

// A relationship holding `id` and the one metadata pair, and its
// "metadata" object in `metadata`; null when out of memory.
cJSON *makeRelationship(std::int32_t id, char const *key, char const *value, cJSON *&metadata)
{
    MetadataPair const pair(key, value);
    NodeBlock block(3, integerRoom + pair.objectRoom());
    cJSON *const relationship = block.object();
    cJSON *const pairs = block.metadata(pair);
    metadata = pairs;
    if (relationship == nullptr || !addMember(relationship, member::targetId, block.id(id))
        || !addMember(relationship, member::relationshipMetadata, pairs))
        return nullptr;
    return block.release();
}

// A reference entry of `type` holding `id`, with what the index keeps of it
// in `indexed`; null when out of memory.
cJSON *makeEntry(char const *type, std::int32_t id, detail::ReferenceEntry &indexed)
{
    NodeBlock block(4, std::strlen(type) + 1 + integerRoom);
    cJSON *const entry = block.object();
    cJSON *const text = block.text(type);
    cJSON *const ids = block.array();
    if (entry == nullptr || !addMember(entry, member::type, text) || !addMember(entry, member::ids, ids)
        || !appendElement(ids, block.id(id)))
        return nullptr;
    indexed.type = text->valuestring;
    indexed.entry = entry;
    indexed.ids = ids;
    return block.release();
}

} // namespace

DesignObject::Impl::Impl()
{
    std::int32_t const id = detail::nextDesignObjectId();
    NodeBlock block(10, 2 * integerRoom);
    cJSON *const n = block.object();
    bool const complete = n != nullptr && addMember(n, member::objectId, block.id(id))
        && addMember(n, member::version, m_version = block.version(defaults::version))
        && addMember(n, member::about, m_about = block.staticText(defaults::objectText))
        && addMember(n, member::relativePath, m_relativePath = block.staticText(defaults::objectText))
        && addMember(n, member::displayName, m_displayName = block.staticText(defaults::objectText))
        && addMember(n, member::contentType, m_contentType = block.staticText(defaults::objectText))
        && addMember(n, member::shareInfo, block.null())
        && addMember(n, member::references, m_references = block.array())
        && addMember(n, member::metadata, m_metadata = block.emptyMetadata());
    if (!complete)
        throw std::bad_alloc();
    node = block.release();
    m_id = id;
    detail::advanceDesignObjectId();
}

DesignObject::Impl::~Impl()
{
    if (!attached)
        deleteNode(node);
}

void DesignObject::Impl::setText(cJSON *&member, UTF8String const &text)
{
    replaceMember(node, member, makeText(text.string()));
}

void DesignObject::Impl::about(UTF8String const &text)
{
    setText(m_about, text);
}

void DesignObject::Impl::relativePath(UTF8String const &text)
{
    setText(m_relativePath, text);
}

void DesignObject::Impl::displayName(UTF8String const &text)
{
    setText(m_displayName, text);
}

void DesignObject::Impl::contentType(UTF8String const &text)
{
    setText(m_contentType, text);
}

void DesignObject::Impl::metadata(UTF8String const &key, UTF8String const &value)
{
    addPair(m_metadata, key, value);
}

void DesignObject::Impl::version(unsigned int value)
{
    setVersion(m_version, value);
}

void DesignObject::Impl::reference(char const *type, Impl const &target)
{
    std::int32_t const targetId = target.id();
    if (detail::ReferenceEntry *const indexed = m_referenceIndex.find(type)) {
        // Appending gives the same array as rebuilding it one longer.
        OwnedNode id(makeId(targetId));
        if (!id)
            return;
        indexed->targets.insert(targetId);
        appendElement(indexed->ids, id.release());
        return;
    }
    // Everything that can fail comes before the entry joins the node.
    detail::ReferenceEntry indexed;
    OwnedNode entry(makeEntry(type, targetId, indexed));
    if (!entry)
        return;
    indexed.targets.insert(targetId);
    m_referenceIndex.add(std::move(indexed));
    appendElement(m_references, entry.release());
}

void DesignObject::Impl::addReferenceMetadata(char const *type, Impl const &target, UTF8String const &key,
                                              UTF8String const &value)
{
    std::int32_t const targetId = target.id();
    detail::ReferenceEntry *const indexed = m_referenceIndex.find(type);
    cJSON **const metadata = indexed ? indexed->targets.find(targetId) : nullptr;
    if (metadata == nullptr)
        return;
    if (*metadata != nullptr) {
        addPair(*metadata, key, value);
        return;
    }

    // Everything that can fail comes before the relationship joins the node.
    cJSON *pairs = nullptr;
    OwnedNode relationship(makeRelationship(targetId, key, value, pairs));
    if (!relationship)
        return;
    if (indexed->relationships == nullptr) {
        // The array joins the entry only with its first relationship in it.
        cJSON *const created = cJSON_CreateArray();
        if (created == nullptr)
            return;
        addMember(indexed->entry, member::relationships, created);
        indexed->relationships = created;
    }
    *metadata = pairs;
    appendElement(indexed->relationships, relationship.release());
}

DesignObject::DesignObject()
    : d(new Impl)
{
}

DesignObject::~DesignObject()
{
    delete d;
}

DesignObject &DesignObject::about(UTF8String const &text)
{
    d->about(text);
    return *this;
}

DesignObject &DesignObject::relativePath(UTF8String const &text)
{
    d->relativePath(text);
    return *this;
}

DesignObject &DesignObject::displayName(UTF8String const &text)
{
    d->displayName(text);
    return *this;
}

DesignObject &DesignObject::contentType(UTF8String const &text)
{
    d->contentType(text);
    return *this;
}

DesignObject &DesignObject::metadata(UTF8String const &key, UTF8String const &value)
{
    d->metadata(key, value);
    return *this;
}

DesignObject &DesignObject::version(unsigned int value)
{
    d->version(value);
    return *this;
}

DesignObject &DesignObject::reference(DesignObject const &target)
{
    d->reference(defaults::referenceType, *target.d);
    return *this;
}

DesignObject &DesignObject::reference(UTF8String const &type, DesignObject const &target)
{
    d->reference(type.string(), *target.d);
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(DesignObject const &target, UTF8String const &key,
                                                 UTF8String const &value)
{
    d->addReferenceMetadata(defaults::referenceType, *target.d, key, value);
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(UTF8String const &type, DesignObject const &target,
                                                 UTF8String const &key, UTF8String const &value)
{
    d->addReferenceMetadata(type.string(), *target.d, key, value);
    return *this;
}

} // namespace velmarin::quillmesh::designdescription
