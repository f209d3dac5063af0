/*
 * Builds a graph's fragment and links design objects into it, each at most once. The design object
 * setters drop the Outcome, so a refused or failed call still returns the graph for chaining.
 */
#include "DesignGraphImpl.h"

#include "CreationDate.h"
#include "Texts.h"

namespace velmarin::quillmesh::designdescription {

// The temporary date string lives until the delegated constructor returns, so its c_str stays
// valid meanwhile.
DesignGraph::Impl::Impl()
    : Impl(detail::creationDate())
{
}

DesignGraph::Impl::Impl(std::string const &creationDate)
    : node(creationDate.c_str())
{
    static_assert(alignof(Impl) <= document::arena::alignment);
}

DesignGraph::Impl::~Impl()
{
    // Once attached, the memory goes with the description's tree; releasing it here too would free
    // it twice.
    if (!attached)
        node.release();
}

Outcome DesignGraph::Impl::creatingService(std::string_view name) noexcept
{
    return doneUnless(node.setCreatingService(name));
}

Outcome DesignGraph::Impl::designObject(DesignObject::Impl &object) noexcept
{
    // A node in two places would be freed twice.
    if (object.attached)
        return Outcome::attachedAlready;
    node.adopt(object.node);
    object.attached = true;
    return Outcome::done;
}

// Passes on only the object's id; the attached flag is neither checked nor set.
Outcome DesignGraph::Impl::rootDesignObject(DesignObject::Impl const &object) noexcept
{
    // Appending gives the same array as rebuilding it one longer.
    return doneUnless(node.addRoot(object.id()));
}

DesignGraph::DesignGraph()
    : d(new Impl)
{
}

DesignGraph::~DesignGraph()
{
    delete d;
}

DESIGNDESCRIPTION_TEXT_SETTER(DesignGraph, creatingService)

DesignGraph &DesignGraph::designObject(DesignObject const &object)
{
    d->designObject(*object.d);
    return *this;
}

DesignGraph &DesignGraph::rootDesignObject(DesignObject const &object)
{
    d->rootDesignObject(*object.d);
    return *this;
}

} // namespace velmarin::quillmesh::designdescription
