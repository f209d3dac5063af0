#include "DesignObjectImpl.h"

#include "IdCounter.h"

#include "../document/DocumentNames.h"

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
    return doneUnless(node.addReference(type, target.id()));
}

Outcome DesignObject::Impl::addReferenceMetadata(char const *type, Impl const &target, char const *key,
                                                 char const *value) noexcept
{
    switch (node.addReferenceMetadata(type, target.id(), key, value)) {
    case document::ReferenceChange::done:
        return Outcome::done;
    case document::ReferenceChange::outOfMemory:
        return Outcome::outOfMemory;
    case document::ReferenceChange::notReferenced:
        break;
    }
    return Outcome::notReferenced;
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
