#ifndef DESIGNDESCRIPTION_DESIGNGRAPH_H
#define DESIGNDESCRIPTION_DESIGNGRAPH_H

#include <designdescription/Export.h>

#include <vexocore/string/UTF8String.h>

namespace velmarin::quillmesh::designdescription {

class DesignDescription;
class DesignObject;

/// A design graph: its creation date (the local time of construction), the
/// service that created it, its design objects and the ids of its roots.
///
/// After `DesignDescription::designGraph` the graph lives in that
/// description, and this handle goes on changing it there. Once that
/// description has been destroyed, the handle may only be destroyed: that is
/// the caller's duty. A graph that was never attached is freed with its
/// handle, together with the design objects put into it.
class DESIGNDESCRIPTION_EXPORT DesignGraph {
public:
    using UTF8String = core::string::UTF8String;

    DesignGraph();
    ~DesignGraph();
    DesignGraph(DesignGraph const &) = delete;
    DesignGraph &operator=(DesignGraph const &) = delete;

    DesignGraph &creatingService(UTF8String const &name);
    /// Moves the object into this graph. An object that is already in a
    /// graph stays where it is and the call does nothing.
    DesignGraph &designObject(DesignObject const &object);
    /// Lists the object's id among the roots; repeats are kept. The object
    /// need not be in this graph.
    DesignGraph &rootDesignObject(DesignObject const &object);

private:
    friend class DesignDescription;
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::designdescription

#endif
