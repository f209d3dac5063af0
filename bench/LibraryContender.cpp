#include "Contenders.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <cstring>

namespace bench {

namespace dd = velmarin::quillmesh::designdescription;

namespace {

std::uint32_t librarySerial = 1;

} // namespace

std::int32_t libraryNextId()
{
    return static_cast<std::int32_t>(librarySerial);
}

LibraryDocument::LibraryDocument() = default;

LibraryDocument::~LibraryDocument()
{
    destroy();
}

void LibraryDocument::build(Workload const &w)
{
    destroy();
    std::size_t const count = w.count();
    // Array new constructs in index order, so object i gets the i-th id.
    m_objects.reset(new dd::DesignObject[count]);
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
    return m_description && m_description->toJson(path);
}

void LibraryDocument::destroy()
{
    // The description owns the tree; the handles after it may only be
    // destroyed, which is all that happens to them here.
    m_description.reset();
    m_graph.reset();
    m_objects.reset();
}

} // namespace bench
