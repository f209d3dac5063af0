#ifndef DESIGNDESCRIPTION_DESIGNGRAPH_H
#define DESIGNDESCRIPTION_DESIGNGRAPH_H

#include <designdescription/Export.h>

#include <vexocore/string/UTF8String.h>

#include <string_view>

namespace velmarin::quillmesh::designdescription {

namespace detail {
struct HandleAccess;
}

class DesignDescription;
class DesignObject;

/// @brief A design graph: its creation date, the service that created it,
/// its design objects and the ids of its roots.
///
/// The creation date is the local time of construction, written as
/// "YYYY-MM-DD hh:mm:ss"; nothing changes it.
///
/// @par Ownership and lifetime
/// After DesignDescription::designGraph() the graph lives in that
/// description, and this handle goes on changing it there; destroying the
/// handle leaves the graph in the description. Once that description has
/// been destroyed, the handle may only be destroyed: that is the caller's
/// duty. A graph that was never attached is freed with its handle, together
/// with the design objects put into it, and is never written.
///
/// @par Threads
/// A graph, its objects and the description it is attached to share one
/// document: no two calls on any of them may overlap in time.
class DESIGNDESCRIPTION_EXPORT DesignGraph {
public:
    /// @brief The core library's UTF-8 text, in which every text is passed.
    using UTF8String = core::string::UTF8String;

    /// @brief Makes an empty graph dated now: no creating service, no
    /// objects, no roots.
    /// @throws std::bad_alloc when memory runs out.
    DesignGraph();
    /// @brief Destroys the handle. An attached graph stays in its
    /// description; one never attached is freed with its objects.
    ~DesignGraph();
    /// @brief Not copyable: a graph has one handle.
    DesignGraph(DesignGraph const &) = delete;
    /// @brief Not assignable: a graph has one handle.
    DesignGraph &operator=(DesignGraph const &) = delete;

    /// @brief Sets the graph's "creatingService" to a copy of @p name; the
    /// last call wins. When memory runs out the graph stays as it was.
    /// @param name UTF-8, copied up to its first NUL; may be dropped once the
    ///        call returns.
    /// @return This graph, for chained calls.
    DesignGraph &creatingService(UTF8String const &name);
    /// @brief Same as creatingService(UTF8String const &), the name read
    /// once, without a UTF8String made of it.
    /// @param name UTF-8, NUL-terminated; null gives the empty text, as for
    ///        a UTF8String made of null.
    /// @return This graph, for chained calls.
    DesignGraph &creatingService(char const *name);
    /// @brief Same as creatingService(UTF8String const &), the name's length
    /// known: its bytes need no NUL after them, and are copied up to the
    /// first NUL among them, as a UTF8String made of the view's data would
    /// hold them. A `std::string` takes this form.
    /// @param name UTF-8.
    /// @return This graph, for chained calls.
    DesignGraph &creatingService(std::string_view name);
    /// @brief Moves the object to the end of this graph's design objects.
    ///
    /// From then on the graph owns the object, and the object's handle goes
    /// on changing it here. An object that is already in a graph stays where
    /// it is and the call does nothing.
    /// @param object The design object to put into the graph.
    /// @return This graph, for chained calls.
    DesignGraph &designObject(DesignObject const &object);
    /// @brief Lists the object's id at the end of the graph's roots.
    ///
    /// Repeats are kept. The object need not be in this graph, and listing it
    /// attaches nothing: only its id is used, so the handle of an object
    /// that is gone may still be named here. When memory runs out the graph
    /// stays as it was.
    /// @param object The design object whose id to list.
    /// @return This graph, for chained calls.
    DesignGraph &rootDesignObject(DesignObject const &object);

private:
    // The C interface, built into the library, works on the same records.
    friend struct detail::HandleAccess;
    friend class DesignDescription;
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::designdescription

#endif
