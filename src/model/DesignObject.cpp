#include "DesignObjectImpl.h"

#include "IdCounter.h"
#include "Texts.h"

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
    static_assert(alignof(Impl) <= document::arena::alignment);
}

DesignObject::Impl::~Impl()
{
    if (!attached)
        node.release();
}

Outcome DesignObject::Impl::about(std::string_view text) noexcept
{
    return doneUnless(node.setText(Text::about, text));
}

Outcome DesignObject::Impl::relativePath(std::string_view text) noexcept
{
    return doneUnless(node.setText(Text::relativePath, text));
}

Outcome DesignObject::Impl::displayName(std::string_view text) noexcept
{
    return doneUnless(node.setText(Text::displayName, text));
}

Outcome DesignObject::Impl::contentType(std::string_view text) noexcept
{
    return doneUnless(node.setText(Text::contentType, text));
}

Outcome DesignObject::Impl::metadata(std::string_view key, std::string_view value) noexcept
{
    return doneUnless(node.addMetadata(key, value));
}

void DesignObject::Impl::version(unsigned int value) noexcept
{
    node.setVersion(value);
}

Outcome DesignObject::Impl::reference(std::string_view type, Impl const &target) noexcept
{
    return doneUnless(node.addReference(type, target.id()));
}

Outcome DesignObject::Impl::addReferenceMetadata(std::string_view type, Impl const &target, std::string_view key,
                                                 std::string_view value) noexcept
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

DESIGNDESCRIPTION_TEXT_SETTER(DesignObject, about)
DESIGNDESCRIPTION_TEXT_SETTER(DesignObject, relativePath)
DESIGNDESCRIPTION_TEXT_SETTER(DesignObject, displayName)
DESIGNDESCRIPTION_TEXT_SETTER(DesignObject, contentType)

namespace {

constexpr std::string_view defaultType(document::defaults::referenceType, sizeof document::defaults::referenceType - 1);

} // namespace

DesignObject &DesignObject::metadata(UTF8String const &key, UTF8String const &value)
{
    d->metadata(detail::measured(key), detail::measured(value));
    return *this;
}

DesignObject &DesignObject::metadata(char const *key, char const *value)
{
    d->metadata(detail::measured(key), detail::measured(value));
    return *this;
}

DesignObject &DesignObject::metadata(std::string_view key, std::string_view value)
{
    d->metadata(detail::measured(key), detail::measured(value));
    return *this;
}

DesignObject &DesignObject::version(unsigned int value)
{
    d->version(value);
    return *this;
}

DesignObject &DesignObject::reference(DesignObject const &target)
{
    d->reference(defaultType, *target.d);
    return *this;
}

DesignObject &DesignObject::reference(UTF8String const &type, DesignObject const &target)
{
    d->reference(detail::measured(type), *target.d);
    return *this;
}

DesignObject &DesignObject::reference(char const *type, DesignObject const &target)
{
    d->reference(detail::measured(type), *target.d);
    return *this;
}

DesignObject &DesignObject::reference(std::string_view type, DesignObject const &target)
{
    d->reference(detail::measured(type), *target.d);
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(DesignObject const &target, UTF8String const &key,
                                                 UTF8String const &value)
{
    d->addReferenceMetadata(defaultType, *target.d, detail::measured(key), detail::measured(value));
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(DesignObject const &target, char const *key, char const *value)
{
    d->addReferenceMetadata(defaultType, *target.d, detail::measured(key), detail::measured(value));
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(DesignObject const &target, std::string_view key,
                                                 std::string_view value)
{
    d->addReferenceMetadata(defaultType, *target.d, detail::measured(key), detail::measured(value));
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(UTF8String const &type, DesignObject const &target,
                                                 UTF8String const &key, UTF8String const &value)
{
    d->addReferenceMetadata(detail::measured(type), *target.d, detail::measured(key), detail::measured(value));
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(char const *type, DesignObject const &target, char const *key,
                                                 char const *value)
{
    d->addReferenceMetadata(detail::measured(type), *target.d, detail::measured(key), detail::measured(value));
    return *this;
}

DesignObject &DesignObject::addReferenceMetadata(std::string_view type, DesignObject const &target,
                                                 std::string_view key, std::string_view value)
{
    d->addReferenceMetadata(detail::measured(type), *target.d, detail::measured(key), detail::measured(value));
    return *this;
}

} // namespace velmarin::quillmesh::designdescription
