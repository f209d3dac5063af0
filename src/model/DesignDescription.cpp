#include "DesignDescriptionImpl.h"

#include "Texts.h"

#include "../core/CoreFile.h"
#include "../document/Printer.h"

namespace velmarin::quillmesh::designdescription {

Outcome DesignDescription::Impl::designGraph(DesignGraph::Impl &graph) noexcept
{
    // A node in two places would be freed twice.
    if (graph.attached)
        return Outcome::attachedAlready;
    tree.adopt(graph.node);
    graph.attached = true;
    return Outcome::done;
}

Outcome DesignDescription::Impl::toJson(char const *path)
{
    // The buffer comes first, so that running out of memory leaves any file
    // at the path as it was. Printing cannot fail on its own; the bytes go
    // to the file in pieces, and closing is the verdict on all of them.
    document::Printer printer;
    if (!printer.ready()) {
        corefile::reportOutOfMemory();
        return Outcome::outOfMemory;
    }
    corefile::OutputFile file(path);
    if (!file.open())
        return file.notUtf8() ? Outcome::pathNotUtf8 : Outcome::writeFailed;
    auto const write = [](void *context, char const *bytes, std::size_t size) {
        return static_cast<corefile::OutputFile *>(context)->write(bytes, size);
    };
    // A file not closed is removed, and the one at the path stays.
    if (!tree.print(printer, document::Sink{&file, write}))
        return Outcome::writeFailed;
    return file.close() ? Outcome::done : Outcome::writeFailed;
}

DesignDescription::DesignDescription()
    : d(new Impl)
{
}

DesignDescription::~DesignDescription()
{
    delete d;
}

DESIGNDESCRIPTION_TEXT_SETTER(DesignDescription, id)
DESIGNDESCRIPTION_TEXT_SETTER(DesignDescription, name)
DESIGNDESCRIPTION_TEXT_SETTER(DesignDescription, currentVersion)

DesignDescription &DesignDescription::designGraph(DesignGraph const &graph)
{
    d->designGraph(*graph.d);
    return *this;
}

bool DesignDescription::toJson(UTF8String const &path)
{
    return d->toJson(path.string()) == Outcome::done;
}

} // namespace velmarin::quillmesh::designdescription
