#include "DesignGraphImpl.h"

#include "CreationDate.h"

namespace velmarin::quillmesh::designdescription {

DesignGraph::Impl::Impl()
    : Impl(detail::creationDate())
{
}

DesignGraph::Impl::Impl(std::string const &creationDate)
    : node(creationDate.c_str())
{
}

DesignGraph::Impl::~Impl()
{
    if (!attached)
        node.release();
}

void DesignGraph::Impl::creatingService(UTF8String const &name)
{
    node.setCreatingService(name.string());
}

void DesignGraph::Impl::designObject(DesignObject::Impl &object)
{
    // A node in two places would be freed twice; a second attach is ignored.
    if (object.attached)
        return;
    node.adopt(object.node);
    object.attached = true;
}

void DesignGraph::Impl::rootDesignObject(DesignObject::Impl const &object)
{
    // Appending gives the same array as rebuilding it one longer.
    node.addRoot(object.id());
}

DesignGraph::DesignGraph()
    : d(new Impl)
{
}

DesignGraph::~DesignGraph()
{
    delete d;
}

DesignGraph &DesignGraph::creatingService(UTF8String const &name)
{
    d->creatingService(name);
    return *this;
}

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
