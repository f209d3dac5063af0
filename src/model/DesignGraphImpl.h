#ifndef DESIGNDESCRIPTION_SRC_MODEL_DESIGNGRAPHIMPL_H
#define DESIGNDESCRIPTION_SRC_MODEL_DESIGNGRAPHIMPL_H

#include "DesignObjectImpl.h"
#include "Hidden.h"
#include "Outcome.h"

#include "../document/Arena.h"
#include "../document/GraphFragment.h"

#include <designdescription/DesignGraph.h>

#include <string>
#include <string_view>

namespace velmarin::quillmesh::designdescription {

// Taken from the thread's arena, like its node, rather than allocated.
struct DESIGNDESCRIPTION_HIDDEN DesignGraph::Impl : document::arena::Record {
    using UTF8String = core::string::UTF8String;

    // Builds the node with all its members, dated now; throws
    // std::bad_alloc when memory runs out.
    Impl();
    // Frees the node, with the objects in it, unless a description has
    // taken it.
    ~Impl();
    Impl(Impl const &) = delete;
    Impl &operator=(Impl const &) = delete;

    // The name is measured (DesignObject::Impl).
    Outcome creatingService(std::string_view name) noexcept;
    Outcome designObject(DesignObject::Impl &object) noexcept;
    Outcome rootDesignObject(DesignObject::Impl const &object) noexcept;

    // The graph's node, its members and their memory.
    document::GraphFragment node;
    // True once a description holds the node; from then on its tree owns it.
    bool attached = false;

private:
    explicit Impl(std::string const &creationDate);
};

} // namespace velmarin::quillmesh::designdescription

#endif
