#include "DesignObjectImpl.h"

#include "IdCounter.h"

#include "../document/DocumentNames.h"
#include "../document/DocumentNodes.h"

#include <cstring>
#include <new>

namespace velmarin::quillmesh::designdescription {

using namespace document;

namespace {

bool hasType(cJSON const *entry, char const *type)
{
    cJSON const *const stored = findMember(entry, member::type);
    return stored != nullptr && stored->valuestring != nullptr && std::strcmp(stored->valuestring, type) == 0;
}

bool listsId(cJSON const *entry, std::int32_t id)
{
    cJSON const *element = nullptr;
    cJSON_ArrayForEach(element, findMember(entry, member::ids))
    {
        if (readId(element) == id)
            return true;
    }
    return false;
}

// A relationship holding `id` and the one metadata pair; null when out of
// memory.
cJSON *makeRelationship(std::int32_t id, char const *key, char const *value)
{
    OwnedNode relationship(cJSON_CreateObject());
    OwnedNode metadata(cJSON_CreateObject());
    if (!relationship || !metadata || !addTextMember(metadata.get(), key, value)
        || !addMember(relationship.get(), member::targetId, makeId(id))
        || !addMember(relationship.get(), member::relationshipMetadata, metadata.release()))
        return nullptr;
    return relationship.release();
}

// A reference entry of `type` holding `id`; null when out of memory.
cJSON *makeEntry(char const *type, std::int32_t id)
{
    OwnedNode entry(cJSON_CreateObject());
    if (!entry || !addMember(entry.get(), member::type, makeText(type))
        || !addMember(entry.get(), member::ids, makeIdList(id)))
        return nullptr;
    return entry.release();
}

} // namespace

DesignObject::Impl::Impl()
{
    std::int32_t const id = detail::nextDesignObjectId();
    OwnedNode built(cJSON_CreateObject());
    cJSON *const n = built.get();
    bool const complete = n != nullptr && addMember(n, member::objectId, makeId(id))
        && addMember(n, member::version, makeVersion(defaults::version))
        && addMember(n, member::about, makeText(defaults::objectText))
        && addMember(n, member::relativePath, makeText(defaults::objectText))
        && addMember(n, member::displayName, makeText(defaults::objectText))
        && addMember(n, member::contentType, makeText(defaults::objectText))
        && addMember(n, member::shareInfo, cJSON_CreateNull())
        && addMember(n, member::references, cJSON_CreateArray())
        && addMember(n, member::metadata, cJSON_CreateObject());
    if (!complete)
        throw std::bad_alloc();
    node = built.release();
    detail::advanceDesignObjectId();
}

DesignObject::Impl::~Impl()
{
    if (!attached)
        cJSON_Delete(node);
}

std::int32_t DesignObject::Impl::id() const
{
    return readId(findMember(node, member::objectId));
}

void DesignObject::Impl::setText(char const *name, UTF8String const &text)
{
    replaceMember(node, name, makeText(text.string()));
}

void DesignObject::Impl::about(UTF8String const &text)
{
    setText(member::about, text);
}

void DesignObject::Impl::relativePath(UTF8String const &text)
{
    setText(member::relativePath, text);
}

void DesignObject::Impl::displayName(UTF8String const &text)
{
    setText(member::displayName, text);
}

void DesignObject::Impl::contentType(UTF8String const &text)
{
    setText(member::contentType, text);
}

void DesignObject::Impl::metadata(UTF8String const &key, UTF8String const &value)
{
    addTextMember(findMember(node, member::metadata), key, value);
}

void DesignObject::Impl::version(unsigned int value)
{
    if (cJSON *const number = findMember(node, member::version))
        setVersion(number, value);
}

void DesignObject::Impl::reference(Impl const &target)
{
    reference(UTF8String(defaults::referenceType), target);
}

void DesignObject::Impl::reference(UTF8String const &type, Impl const &target)
{
    cJSON *const references = findMember(node, member::references);
    std::int32_t const targetId = target.id();
    cJSON *entry = nullptr;
    cJSON_ArrayForEach(entry, references)
    {
        if (hasType(entry, type.string())) {
            // Appending gives the same array as rebuilding it one longer.
            appendElement(findMember(entry, member::ids), makeId(targetId));
            return;
        }
    }
    appendElement(references, makeEntry(type, targetId));
}

void DesignObject::Impl::addReferenceMetadata(UTF8String const &type, Impl const &target,
                                              UTF8String const &key, UTF8String const &value)
{
    std::int32_t const targetId = target.id();
    cJSON *entry = nullptr;
    cJSON_ArrayForEach(entry, findMember(node, member::references))
    {
        if (hasType(entry, type.string()) && listsId(entry, targetId))
            break;
    }
    if (entry == nullptr)
        return;

    cJSON *const relationships = findMember(entry, member::relationships);
    if (relationships == nullptr) {
        // The array joins the entry only with its first relationship in it.
        OwnedNode created(cJSON_CreateArray());
        if (created && appendElement(created.get(), makeRelationship(targetId, key, value)))
            addMember(entry, member::relationships, created.release());
        return;
    }
    cJSON *relationship = nullptr;
    cJSON_ArrayForEach(relationship, relationships)
    {
        if (readId(findMember(relationship, member::targetId)) == targetId) {
            addTextMember(findMember(relationship, member::relationshipMetadata), key, value);
            return;
        }
    }
    appendElement(relationships, makeRelationship(targetId, key, value));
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
    d->reference(*target.d);
    return *this;
}

DesignObject &DesignObject::reference(UTF8String const &type, DesignObject const &target)
{
    d->reference(type, *target.d);
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(DesignObject const &target, UTF8String const &key,
                                                 UTF8String const &value)
{
    d->addReferenceMetadata(UTF8String(defaults::referenceType), *target.d, key, value);
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(UTF8String const &type, DesignObject const &target,
                                                 UTF8String const &key, UTF8String const &value)
{
    d->addReferenceMetadata(type, *target.d, key, value);
    return *this;
}

} // namespace velmarin::quillmesh::designdescription
