#include "DesignGraphImpl.h"

#include "CreationDate.h"

#include "../document/DocumentNames.h"
#include "../document/DocumentNodes.h"

#include <new>
#include <string>

namespace velmarin::quillmesh::designdescription {

using namespace document;

DesignGraph::Impl::Impl()
{
    std::string const date = detail::creationDate();
    OwnedNode built(cJSON_CreateObject());
    cJSON *const n = built.get();
    bool const complete = n != nullptr && addMember(n, member::creationDate, makeText(date.c_str()))
        && addMember(n, member::creatingService, m_creatingService = makeDefaultText(defaults::creatingService))
        && addMember(n, member::rootIds, m_rootIds = cJSON_CreateArray())
        && addMember(n, member::designObjectRefs, cJSON_CreateArray())
        && addMember(n, member::designObjects, m_designObjects = cJSON_CreateArray());
    if (!complete)
        throw std::bad_alloc();
    node = built.release();
}

DesignGraph::Impl::~Impl()
{
    if (!attached)
        deleteNode(node);
}

void DesignGraph::Impl::creatingService(UTF8String const &name)
{
    replaceMember(node, m_creatingService, makeText(name.string()));
}

void DesignGraph::Impl::designObject(DesignObject::Impl &object)
{
    // A node in two places would be freed twice; a second attach is ignored.
    if (object.attached)
        return;
    if (cJSON_AddItemToArray(m_designObjects, object.node))
        object.attached = true;
}

void DesignGraph::Impl::rootDesignObject(DesignObject::Impl const &object)
{
    // Appending gives the same array as rebuilding it one longer.
    appendElement(m_rootIds, makeId(object.id()));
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
