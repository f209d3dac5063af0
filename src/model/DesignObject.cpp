#include "DesignObjectImpl.h"

#include "IdCounter.h"

#include "../document/DocumentNames.h"

#include <utility>

namespace velmarin::quillmesh::designdescription {

using Text = document::ObjectFragment::Text;

DesignObject::Impl::Impl()
    : Impl(detail::nextDesignObjectId())
{
    // Only an object that exists uses up its id.
    detail::advanceDesignObjectId();
}

DesignObject::Impl::Impl(std::int32_t id)
    : node(id)
    , m_id(id)
{
}

DesignObject::Impl::~Impl()
{
    if (!attached)
        node.release();
}

Outcome DesignObject::Impl::about(char const *text) noexcept
{
    return doneUnless(node.setText(Text::about, text));
}

Outcome DesignObject::Impl::relativePath(char const *text) noexcept
{
    return doneUnless(node.setText(Text::relativePath, text));
}

Outcome DesignObject::Impl::displayName(char const *text) noexcept
{
    return doneUnless(node.setText(Text::displayName, text));
}

Outcome DesignObject::Impl::contentType(char const *text) noexcept
{
    return doneUnless(node.setText(Text::contentType, text));
}

Outcome DesignObject::Impl::metadata(char const *key, char const *value) noexcept
{
    return doneUnless(node.addMetadata(key, value));
}

void DesignObject::Impl::version(unsigned int value) noexcept
{
    node.setVersion(value);
}

Outcome DesignObject::Impl::reference(char const *type, Impl const &target)
{
    std::int32_t const targetId = target.id();
    if (detail::ReferenceEntry *const indexed = m_referenceIndex.find(type)) {
        // Appending gives the same array as rebuilding it one longer. What
        // can throw comes first, then what can fail, then what cannot.
        indexed->targets.reserveOne();
        if (!node.addId(indexed->nodes, targetId))
            return Outcome::outOfMemory;
        indexed->targets.insert(targetId);
        return Outcome::done;
    }
    // Everything that can fail comes before the entry joins the node; an
    // entry made and not linked stays unused in the object's memory.
    detail::ReferenceEntry indexed;
    if (!node.makeEntry(type, targetId, indexed.nodes))
        return Outcome::outOfMemory;
    indexed.targets.insert(targetId);
    document::EntryNodes const made = indexed.nodes;
    m_referenceIndex.add(std::move(indexed));
    node.linkEntry(made);
    return Outcome::done;
}

Outcome DesignObject::Impl::addReferenceMetadata(char const *type, Impl const &target, char const *key,
                                                 char const *value) noexcept
{
    std::int32_t const targetId = target.id();
    detail::ReferenceEntry *const indexed = m_referenceIndex.find(type);
    document::Node **const metadata = indexed ? indexed->targets.find(targetId) : nullptr;
    if (metadata == nullptr)
        return Outcome::notReferenced;
    if (*metadata != nullptr)
        return doneUnless(node.addPair(*metadata, key, value));
    document::Node *const made = node.addRelationship(indexed->nodes, targetId, key, value);
    if (made == nullptr)
        return Outcome::outOfMemory;
    *metadata = made;
    return Outcome::done;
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
    d->about(text.string());
    return *this;
}

DesignObject &DesignObject::relativePath(UTF8String const &text)
{
    d->relativePath(text.string());
    return *this;
}

DesignObject &DesignObject::displayName(UTF8String const &text)
{
    d->displayName(text.string());
    return *this;
}

DesignObject &DesignObject::contentType(UTF8String const &text)
{
    d->contentType(text.string());
    return *this;
}

DesignObject &DesignObject::metadata(UTF8String const &key, UTF8String const &value)
{
    d->metadata(key.string(), value.string());
    return *this;
}

DesignObject &DesignObject::version(unsigned int value)
{
    d->version(value);
    return *this;
}

DesignObject &DesignObject::reference(DesignObject const &target)
{
    d->reference(document::defaults::referenceType, *target.d);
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
    d->addReferenceMetadata(document::defaults::referenceType, *target.d, key.string(), value.string());
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(UTF8String const &type, DesignObject const &target,
                                                 UTF8String const &key, UTF8String const &value)
{
    d->addReferenceMetadata(type.string(), *target.d, key.string(), value.string());
    return *this;
}

} // namespace velmarin::quillmesh::designdescription
