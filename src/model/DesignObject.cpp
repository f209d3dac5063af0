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

void DesignObject::Impl::about(UTF8String const &text)
{
    node.setText(Text::about, text.string());
}

void DesignObject::Impl::relativePath(UTF8String const &text)
{
    node.setText(Text::relativePath, text.string());
}

void DesignObject::Impl::displayName(UTF8String const &text)
{
    node.setText(Text::displayName, text.string());
}

void DesignObject::Impl::contentType(UTF8String const &text)
{
    node.setText(Text::contentType, text.string());
}

void DesignObject::Impl::metadata(UTF8String const &key, UTF8String const &value)
{
    node.addMetadata(key, value);
}

void DesignObject::Impl::version(unsigned int value)
{
    node.setVersion(value);
}

void DesignObject::Impl::reference(char const *type, Impl const &target)
{
    std::int32_t const targetId = target.id();
    if (detail::ReferenceEntry *const indexed = m_referenceIndex.find(type)) {
        // Appending gives the same array as rebuilding it one longer. What
        // can throw comes first, then what can fail, then what cannot.
        indexed->targets.reserveOne();
        if (node.addId(indexed->nodes, targetId))
            indexed->targets.insert(targetId);
        return;
    }
    // Everything that can fail comes before the entry joins the node; an
    // entry made and not linked stays unused in the object's memory.
    detail::ReferenceEntry indexed;
    if (!node.makeEntry(type, targetId, indexed.nodes))
        return;
    indexed.targets.insert(targetId);
    document::EntryNodes const made = indexed.nodes;
    m_referenceIndex.add(std::move(indexed));
    node.linkEntry(made);
}

void DesignObject::Impl::addReferenceMetadata(char const *type, Impl const &target, UTF8String const &key,
                                              UTF8String const &value)
{
    std::int32_t const targetId = target.id();
    detail::ReferenceEntry *const indexed = m_referenceIndex.find(type);
    document::Node **const metadata = indexed ? indexed->targets.find(targetId) : nullptr;
    if (metadata == nullptr)
        return;
    if (*metadata != nullptr) {
        node.addPair(*metadata, key, value);
        return;
    }
    if (document::Node *const made = node.addRelationship(indexed->nodes, targetId, key, value))
        *metadata = made;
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
    d->addReferenceMetadata(document::defaults::referenceType, *target.d, key, value);
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(UTF8String const &type, DesignObject const &target,
                                                 UTF8String const &key, UTF8String const &value)
{
    d->addReferenceMetadata(type.string(), *target.d, key, value);
    return *this;
}

} // namespace velmarin::quillmesh::designdescription
