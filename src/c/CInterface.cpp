/*
 * Offers the description, graph and object classes to C callers as handles, with failures returned
 * as status codes and recorded with a message. Handles are tied together by Home nodes, which
 * count their holders, link a graph's node to its description's and carry a mark that the document
 * was freed. A node outlives the document for as long as a handle or a child node holds it, so a
 * handle left over can still be refused with a message and then destroyed.
 */
#include "Handles.h"
#include "LastError.h"

#include "../document/DocumentNames.h"

#include <designdescription/dd.h>

#include <new>

using velmarin::quillmesh::designdescription::Outcome;
using velmarin::quillmesh::designdescription::detail::fail;
using velmarin::quillmesh::designdescription::detail::Home;
using velmarin::quillmesh::designdescription::detail::lastError;
using velmarin::quillmesh::designdescription::detail::lastErrorMessage;
using velmarin::quillmesh::designdescription::detail::lastOsError;
using velmarin::quillmesh::designdescription::detail::systemError;
namespace defaults = velmarin::quillmesh::designdescription::document::defaults;
using DescriptionImpl = velmarin::quillmesh::designdescription::detail::HandleAccess::Description;
using GraphImpl = velmarin::quillmesh::designdescription::detail::HandleAccess::Graph;
using ObjectImpl = velmarin::quillmesh::designdescription::detail::HandleAccess::Object;

// Every call checks its arguments, then the handle's node, then does the
// work; each failure says which function and why.
namespace {

char const nullHandle[] = "the handle is null";
char const nullText[] = "a text is null";
char const nullOut[] = "the pointer for the new handle is null";
char const gone[] = "the handle's document was freed; it may only be destroyed";
char const noMemory[] = "out of memory";

// Turns the result of the implementation into a status. Misuse outcomes get their own texts
// because the caller can act on them; success records nothing here.
dd_status report(Outcome outcome, char const *function) noexcept
{
    switch (outcome) {
    case Outcome::done:
        return DD_OK;
    case Outcome::outOfMemory:
        return fail(DD_E_NOMEM, function, noMemory);
    case Outcome::attachedAlready:
        return fail(DD_E_MISUSE, function, "it is attached already; it stays where it is");
    case Outcome::notReferenced:
        return fail(DD_E_MISUSE, function, "the target is not referenced under this type; nothing was added");
    case Outcome::pathNotUtf8:
        return fail(DD_E_ARGUMENT, function, "the path is not UTF-8");
    case Outcome::writeFailed:
        break;
    }
    // Reached through writeFailed, the one outcome for which this function passes on the system's
    // error.
    return fail(DD_E_WRITE, function, "the document could not be written", systemError());
}

template <typename Handle>
dd_status create(Handle **out, char const *function) noexcept
{
    // Checked before anything is made, since without it there is nowhere to put the handle.
    if (out == nullptr)
        return fail(DD_E_ARGUMENT, function, nullOut);
    *out = nullptr;
    // The caller's pointer is null by now, so a failed allocation cannot leave an old value there
    // to be taken for a handle.
    try {
        *out = new Handle;
        return DD_OK;
    } catch (std::bad_alloc const &) {
        return fail(DD_E_NOMEM, function, noMemory);
    } catch (...) {
        return fail(DD_E_INTERNAL, function, "an unexpected exception");
    }
}

// A description's or graph's handle with a home of its own, made after the
// handle so that a failure of either leaves nothing made.
template <typename Handle>
dd_status createWithHome(Handle **out, char const *function) noexcept
{
    dd_status const made = create(out, function);
    if (made != DD_OK)
        return made;
    (*out)->home = new (std::nothrow) Home;
    // The allocation above reports failure as null instead of throwing: this function is noexcept
    // and has no try block, so an exception would end the program.
    if ((*out)->home == nullptr) {
        // Deleted directly and not through the destroy functions, which expect a home.
        delete *out;
        *out = nullptr;
        return fail(DD_E_NOMEM, function, noMemory);
    }
    return DD_OK;
}

// A text setter of any handle.
template <typename Handle, typename Setter>
dd_status setText(Handle *handle, char const *text, Setter setter, char const *function) noexcept
{
    // The null test must precede live(), which is called through the handle. An empty text passes;
    // only null is refused.
    if (handle == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    if (text == nullptr)
        return fail(DD_E_ARGUMENT, function, nullText);
    if (!handle->live())
        return fail(DD_E_MISUSE, function, gone);
    // `setter` is a pointer to a member function of the implementation, so one body serves the
    // text setters of all three handle types.
    return report((handle->impl.*setter)(text), function);
}

dd_status addReference(dd_object *object, char const *type, dd_object const *target, char const *function) noexcept
{
    if (object == nullptr || target == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    if (type == nullptr)
        return fail(DD_E_ARGUMENT, function, nullText);
    if (!object->live())
        return fail(DD_E_MISUSE, function, gone);
    // `type` separates references to the same target; metadata added later has to name the same
    // one.
    return report(object->impl.reference(type, target->impl), function);
}

dd_status addReferenceMetadata(dd_object *object, char const *type, dd_object const *target, char const *key,
                               char const *value, char const *function) noexcept
{
    if (object == nullptr || target == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    if (type == nullptr || key == nullptr || value == nullptr)
        return fail(DD_E_ARGUMENT, function, nullText);
    if (!object->live())
        return fail(DD_E_MISUSE, function, gone);
    // The reference must exist under this type already. If it does not, the outcome is
    // notReferenced and the caller gets DD_E_MISUSE.
    return report(object->impl.addReferenceMetadata(type, target->impl, key, value), function);
}

} // namespace

namespace velmarin::quillmesh::designdescription::detail {

// Gives up one hold on a node, and on its parent when the node itself goes. Take a graph's node
// with 3 holders and a parent with 1: two releases leave 1, the third deletes the node, then takes
// the parent from 1 to 0 and deletes it too. A null home does nothing.
void Home::release(Home *home) noexcept
{
    while (home != nullptr && --home->holders == 0) {
        // Read before the delete, as the link dies with the node.
        Home *const parent = home->parent;
        delete home;
        home = parent;
    }
}

} // namespace velmarin::quillmesh::designdescription::detail

extern "C" {

DD_API const char *dd_version(void)
{
    return DD_VERSION_STRING;
}

DD_API int dd_version_number(void)
{
    return DD_VERSION_NUMBER;
}

DD_API dd_status dd_last_error(void)
{
    return lastError();
}

DD_API int dd_last_os_error(void)
{
    return lastOsError();
}

DD_API const char *dd_last_error_message(void)
{
    return lastErrorMessage();
}

DD_API dd_status dd_description_create(dd_description **description)
{
    return createWithHome(description, "dd_description_create");
}

DD_API dd_status dd_description_destroy(dd_description *description)
{
    if (description == nullptr)
        return DD_OK;
    // Marked before the release, which may delete the node. Graph and object handles that remain
    // find the mark through their own nodes.
    description->home->freed = true;
    Home::release(description->home);
    delete description;
    return DD_OK;
}

DD_API dd_status dd_description_set_id(dd_description *description, const char *text)
{
    // The public function's name is passed down so that the recorded message names what the caller
    // called, not the shared helper.
    return setText(description, text, &DescriptionImpl::id, "dd_description_set_id");
}

DD_API dd_status dd_description_set_name(dd_description *description, const char *text)
{
    return setText(description, text, &DescriptionImpl::name, "dd_description_set_name");
}

DD_API dd_status dd_description_set_current_version(dd_description *description, const char *text)
{
    return setText(description, text, &DescriptionImpl::currentVersion, "dd_description_set_current_version");
}

DD_API dd_status dd_description_add_design_graph(dd_description *description, dd_graph *graph)
{
    char const function[] = "dd_description_add_design_graph";
    if (description == nullptr || graph == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    dd_status const status = report(description->impl.designGraph(graph->impl), function);
    // The nodes are linked only on success, so a refused graph keeps its old ties. The new hold
    // belongs to the graph's node, not to its handle: Home::release gives it back when that node
    // is deleted.
    if (status == DD_OK) {
        graph->home->parent = description->home;
        ++description->home->holders;
    }
    return status;
}

DD_API dd_status dd_description_to_json(dd_description *description, const char *path)
{
    char const function[] = "dd_description_to_json";
    // There is no live() test because a description is marked freed only in
    // dd_description_destroy, which deletes this handle as well.
    if (description == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    if (path == nullptr)
        return fail(DD_E_ARGUMENT, function, "the path is null");
    try {
        Outcome const outcome = description->impl.toJson(path);
        // Handled apart from report(), which would leave out the system's error for this outcome.
        if (outcome == Outcome::outOfMemory)
            return fail(DD_E_NOMEM, function, noMemory, systemError());
        return report(outcome, function);
    } catch (std::bad_alloc const &) {
        // Exceptions must stop here, since a C caller has no way to catch them.
        return fail(DD_E_NOMEM, function, noMemory);
    } catch (...) {
        return fail(DD_E_INTERNAL, function, "an unexpected exception");
    }
}

DD_API dd_status dd_graph_create(dd_graph **graph)
{
    return createWithHome(graph, "dd_graph_create");
}

DD_API dd_status dd_graph_destroy(dd_graph *graph)
{
    // Destroying null succeeds, as free() does, so cleanup code needs no test.
    if (graph == nullptr)
        return DD_OK;
    // A graph never attached is freed with its handle, and its objects with it.
    if (!graph->impl.attached)
        graph->home->freed = true;
    // Comes after the mark, because it may delete the node. An attached graph is not marked: its
    // description still has it, and the handles of its objects stay usable.
    Home::release(graph->home);
    delete graph;
    return DD_OK;
}

DD_API dd_status dd_graph_set_creating_service(dd_graph *graph, const char *name)
{
    return setText(graph, name, &GraphImpl::creatingService, "dd_graph_set_creating_service");
}

DD_API dd_status dd_graph_add_design_object(dd_graph *graph, dd_object *object)
{
    char const function[] = "dd_graph_add_design_object";
    if (graph == nullptr || object == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    if (!graph->live())
        return fail(DD_E_MISUSE, function, gone);
    dd_status const status = report(graph->impl.designObject(object->impl), function);
    // The object's handle joins the graph's node and counts as one more holder, until
    // dd_object_destroy gives the hold back. On failure neither the home nor the count changes.
    if (status == DD_OK) {
        object->home = graph->home;
        ++graph->home->holders;
    }
    return status;
}

DD_API dd_status dd_graph_add_root_design_object(dd_graph *graph, const dd_object *object)
{
    char const function[] = "dd_graph_add_root_design_object";
    if (graph == nullptr || object == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    if (!graph->live())
        return fail(DD_E_MISUSE, function, gone);
    // Homes and counts are left alone here; only dd_graph_add_design_object ties an object's
    // handle to a graph.
    return report(graph->impl.rootDesignObject(object->impl), function);
}

DD_API dd_status dd_object_create(dd_object **object)
{
    // Made without a home, unlike the other two handles; it gets one when a graph takes it.
    return create(object, "dd_object_create");
}

DD_API dd_status dd_object_destroy(dd_object *object)
{
    if (object == nullptr)
        return DD_OK;
    // Sets no freed mark, since the graph and its other objects share this node.
    Home::release(object->home);
    delete object;
    return DD_OK;
}

DD_API dd_status dd_object_set_about(dd_object *object, const char *text)
{
    return setText(object, text, &ObjectImpl::about, "dd_object_set_about");
}

DD_API dd_status dd_object_set_relative_path(dd_object *object, const char *text)
{
    return setText(object, text, &ObjectImpl::relativePath, "dd_object_set_relative_path");
}

DD_API dd_status dd_object_set_display_name(dd_object *object, const char *text)
{
    return setText(object, text, &ObjectImpl::displayName, "dd_object_set_display_name");
}

DD_API dd_status dd_object_set_content_type(dd_object *object, const char *text)
{
    return setText(object, text, &ObjectImpl::contentType, "dd_object_set_content_type");
}

DD_API dd_status dd_object_add_metadata(dd_object *object, const char *key, const char *value)
{
    char const function[] = "dd_object_add_metadata";
    if (object == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    if (key == nullptr || value == nullptr)
        return fail(DD_E_ARGUMENT, function, nullText);
    if (!object->live())
        return fail(DD_E_MISUSE, function, gone);
    return report(object->impl.metadata(key, value), function);
}

DD_API dd_status dd_object_set_version(dd_object *object, uint32_t version)
{
    char const function[] = "dd_object_set_version";
    if (object == nullptr)
        return fail(DD_E_ARGUMENT, function, nullHandle);
    if (!object->live())
        return fail(DD_E_MISUSE, function, gone);
    // Any 32-bit value is passed on, 0 included; past the two checks the call reports success.
    object->impl.version(version);
    return DD_OK;
}

DD_API dd_status dd_object_add_reference(dd_object *object, const dd_object *target)
{
    // The default type is an ordinary type to the helper, so this equals the _of_type call with
    // that text.
    return addReference(object, defaults::referenceType, target, "dd_object_add_reference");
}

DD_API dd_status dd_object_add_reference_of_type(dd_object *object, const char *type, const dd_object *target)
{
    return addReference(object, type, target, "dd_object_add_reference_of_type");
}

DD_API dd_status dd_object_add_reference_metadata(dd_object *object, const dd_object *target, const char *key,
                                                  const char *value)
{
    // Looks under the same default type that dd_object_add_reference uses, so those two belong
    // together. For a reference made under another type, use the _of_type function.
    return addReferenceMetadata(object, defaults::referenceType, target, key, value,
                                "dd_object_add_reference_metadata");
}

DD_API dd_status dd_object_add_reference_metadata_of_type(dd_object *object, const char *type, const dd_object *target,
                                                          const char *key, const char *value)
{
    return addReferenceMetadata(object, type, target, key, value, "dd_object_add_reference_metadata_of_type");
}

} // extern "C"
