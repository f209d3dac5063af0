/*
 * Produces the benchmark document with the library itself, either through its C++ classes or
 * through its C functions. LibraryDocument picks the route once, in its constructor, and then
 * passes build, toJson and destroy along it. On both routes all objects are created first, then
 * filled and linked, then added to the graph, and the graph goes into the description last. Both
 * also advance one shared counter, librarySerial, which tells callers which ids the next document
 * will get.
 */
#include "Contenders.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>
#include <designdescription/dd.h>

#include <cstring>
#include <vector>

namespace bench {

namespace dd = velmarin::quillmesh::designdescription;

namespace {

// The benchmark's own count of the library's ids. It stays right only if every construction of
// design objects in the process is added here, as both build functions do.
std::uint32_t librarySerial = 1;

} // namespace

// In a process that has built one document of 10 objects this gives 11. Callers that need a
// document's first id must ask before building it.
std::int32_t libraryNextId()
{
    return static_cast<std::int32_t>(librarySerial);
}

// The same document through the C functions; a failed call ends the
// document, which then fails to write.
struct CHandles {
    // The handle at index i belongs to the workload's object i, which is how reference targets are
    // looked up.
    std::vector<dd_object *> objects;
    dd_graph *graph = nullptr;
    dd_description *description = nullptr;
    bool failed = false;

    // A failure sticks: later successes do not clear it, only destroy does.
    void check(dd_status status) { failed = failed || status != DD_OK; }
    void build(Workload const &w);
    void destroy();
};

void CHandles::build(Workload const &w)
{
    std::size_t const count = w.count();
    // Every slot starts as null, so destroy never meets an uninitialised pointer if a creation
    // fails.
    objects.assign(count, nullptr);
    for (dd_object *&object : objects)
        check(dd_object_create(&object));
    librarySerial += static_cast<std::uint32_t>(count);
    check(dd_graph_create(&graph));
    check(dd_description_create(&description));
    // Without all the handles the calls below would have nothing valid to work on. The flag stays
    // set, so toJson returns false.
    if (failed)
        return;

    check(dd_description_set_id(description, descriptionId));
    check(dd_description_set_name(description, descriptionName));
    check(dd_description_set_current_version(description, currentVersion));
    check(dd_graph_set_creating_service(graph, creatingService));
    for (std::size_t i = 0; i < count; ++i) {
        dd_object *const object = objects[i];
        check(dd_object_set_relative_path(object, w.relativePath(i)));
        check(dd_object_set_display_name(object, w.displayName(i)));
        check(dd_object_set_content_type(object, w.contentType(i)));
        check(dd_object_set_version(object, w.version(i)));
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k)
            check(dd_object_add_metadata(object, w.metadataKey(i, k), w.metadataValue(i, k)));
        // A target may have a higher index than the object itself, which works because all objects
        // were created before this loop.
        for (std::size_t r = 0, refs = w.referenceCount(i); r < refs; ++r) {
            dd_object const *const target = objects[w.referenceTarget(i, r)];
            check(dd_object_add_reference(object, target));
            check(dd_object_add_reference_metadata(object, target, w.relationshipKey(), w.relationshipValue(i, r)));
        }
        check(dd_graph_add_design_object(graph, object));
        if (w.isRoot(i))
            check(dd_graph_add_root_design_object(graph, object));
    }
    check(dd_description_add_design_graph(description, graph));
}

void CHandles::destroy()
{
    // The order is the same as in LibraryDocument::destroy: description, graph, then objects.
    dd_description_destroy(description);
    dd_graph_destroy(graph);
    for (dd_object *object : objects)
        dd_object_destroy(object);
    objects.clear();
    // The pointers are cleared so that a second destroy, such as the one at the start of build or
    // in the destructor, does not release the same handles again.
    description = nullptr;
    graph = nullptr;
    failed = false;
}

// The C handles are allocated on the class route too, because destroy calls them without asking
// which route is in use.
LibraryDocument::LibraryDocument(Contender through)
    : m_c(std::make_unique<CHandles>())
    , m_throughC(through == Contender::libraryC)
{
}

LibraryDocument::~LibraryDocument()
{
    destroy();
}

void LibraryDocument::build(Workload const &w)
{
    // Drops the previous document, so build can be called repeatedly on one instance. The ids are
    // not reused: after a first build of 10 objects, a second starts at 11.
    destroy();
    if (m_throughC) {
        m_c->build(w);
        return;
    }
    std::size_t const count = w.count();
    // Array new constructs in index order, so object i gets the i-th id.
    m_objects.reset(new dd::DesignObject[count]);
    // Has to match the number of objects just constructed, or the ids that libraryNextId predicts
    // would no longer fit the library's.
    librarySerial += static_cast<std::uint32_t>(count);
    m_graph = std::make_unique<dd::DesignGraph>();
    m_description = std::make_unique<dd::DesignDescription>();

    m_description->id(descriptionId).name(descriptionName).currentVersion(currentVersion);
    m_graph->creatingService(creatingService);
    for (std::size_t i = 0; i < count; ++i) {
        dd::DesignObject &object = m_objects[i];
        object.relativePath(w.relativePath(i))
            .displayName(w.displayName(i))
            .contentType(w.contentType(i))
            .version(w.version(i));
        for (std::size_t k = 0, pairs = w.metadataCount(); k < pairs; ++k)
            object.metadata(w.metadataKey(i, k), w.metadataValue(i, k));
        // All objects exist by now, so a reference can point forward in the array as well as back.
        for (std::size_t r = 0, refs = w.referenceCount(i); r < refs; ++r) {
            dd::DesignObject const &target = m_objects[w.referenceTarget(i, r)];
            object.reference(target).addReferenceMetadata(target, w.relationshipKey(), w.relationshipValue(i, r));
        }
        m_graph->designObject(object);
        if (w.isRoot(i))
            m_graph->rootDesignObject(object);
    }
    m_description->designGraph(*m_graph);
}

bool LibraryDocument::toJson(char const *path)
{
    // Before build and after destroy there is no description on either route, and the result is
    // false. The C route also refuses when an earlier call failed, so an incomplete document is
    // not written.
    if (m_throughC)
        return m_c->description != nullptr && !m_c->failed && dd_description_to_json(m_c->description, path) == DD_OK;
    return m_description && m_description->toJson(path);
}

void LibraryDocument::destroy()
{
    // The description owns the tree; the handles after it may only be
    // destroyed, which is all that happens to them here.
    m_description.reset();
    m_graph.reset();
    m_objects.reset();
    m_c->destroy();
}

} // namespace bench
