#ifndef DESIGNDESCRIPTION_SRC_C_HANDLES_H
#define DESIGNDESCRIPTION_SRC_C_HANDLES_H

#include "../model/DesignDescriptionImpl.h"

#include <cstddef>

namespace velmarin::quillmesh::designdescription::detail {

// The C interface's way to the records behind the classes.
struct HandleAccess {
    using Description = DesignDescription::Impl;
    using Graph = DesignGraph::Impl;
    using Object = DesignObject::Impl;
};

// The memory a node lives in: a description's tree, or a graph's own until
// a description adopts the graph. Handles hold on to it past its freeing,
// so that a call on a handle whose node is gone is refused instead of
// reaching freed memory. Counted, not atomic: a tree is used by one thread
// at a time.
struct Home {
    // The description's home, once a graph is attached to one.
    Home *parent = nullptr;
    // The handles and homes that point here.
    std::size_t holders = 1;
    bool freed = false;

    // Whether nodes that live here still exist. A home is at most one step
    // below another: a graph's below its description's.
    bool live() const noexcept { return !freed && (parent == nullptr || !parent->freed); }
    // Drops one holder; the last one deletes the home.
    static void release(Home *home) noexcept;
};

// A C handle from the arena, like the record it holds (Arena.h). Not a
// Record itself: the record's own Record base, at the handle's first byte,
// would have to stand apart from a base of the same type and make the
// handle larger.
struct FromArena {
    static void *operator new(std::size_t size) { return document::arena::Record::operator new(size); }
    static void operator delete(void *handle) noexcept { document::arena::Record::operator delete(handle); }
};

} // namespace velmarin::quillmesh::designdescription::detail

// The C handles: each the record its class's handle points to, and where
// its node lives.
struct DESIGNDESCRIPTION_HIDDEN dd_description {
    velmarin::quillmesh::designdescription::detail::HandleAccess::Description impl;
    velmarin::quillmesh::designdescription::detail::Home *home = nullptr;

    bool live() const noexcept { return home->live(); }
};

struct DESIGNDESCRIPTION_HIDDEN dd_graph : velmarin::quillmesh::designdescription::detail::FromArena {
    velmarin::quillmesh::designdescription::detail::HandleAccess::Graph impl;
    velmarin::quillmesh::designdescription::detail::Home *home = nullptr;

    bool live() const noexcept { return home->live(); }
};

struct DESIGNDESCRIPTION_HIDDEN dd_object : velmarin::quillmesh::designdescription::detail::FromArena {
    velmarin::quillmesh::designdescription::detail::HandleAccess::Object impl;
    // Null while the object is in no graph: then the handle owns its node.
    velmarin::quillmesh::designdescription::detail::Home *home = nullptr;

    bool live() const noexcept { return home == nullptr || home->live(); }
};

#endif
