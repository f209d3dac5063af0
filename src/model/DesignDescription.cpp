#include "DesignGraphImpl.h"
#include "Hidden.h"

#include "../core/CoreFile.h"
#include "../document/DescriptionFragment.h"
#include "../document/Printer.h"

#include <designdescription/DesignDescription.h>

namespace velmarin::quillmesh::designdescription {

using Text = document::DescriptionFragment::Text;

struct DESIGNDESCRIPTION_HIDDEN DesignDescription::Impl {
    using UTF8String = core::string::UTF8String;

    // Builds the default tree; throws std::bad_alloc when memory runs out.
    Impl() = default;
    ~Impl() { tree.release(); }
    Impl(Impl const &) = delete;
    Impl &operator=(Impl const &) = delete;

    void id(UTF8String const &text) { tree.setText(Text::id, text.string()); }
    void name(UTF8String const &text) { tree.setText(Text::name, text.string()); }
    void currentVersion(UTF8String const &text) { tree.setText(Text::currentVersion, text.string()); }
    void designGraph(DesignGraph::Impl &graph);
    bool toJson(UTF8String const &path);

    // The root object and the description object, and the memory of the
    // whole tree.
    document::DescriptionFragment tree;
};

void DesignDescription::Impl::designGraph(DesignGraph::Impl &graph)
{
    // A node in two places would be freed twice; a second attach is ignored.
    if (graph.attached)
        return;
    tree.adopt(graph.node);
    graph.attached = true;
}

bool DesignDescription::Impl::toJson(UTF8String const &path)
{
    // The buffer comes first, so that running out of memory leaves any file
    // at the path as it was. Printing cannot fail on its own; the bytes go
    // to the file in pieces, and closing is the verdict on all of them.
    document::Printer printer;
    if (!printer.ready()) {
        corefile::reportOutOfMemory();
        return false;
    }
    corefile::OutputFile file(path);
    if (!file.open())
        return false;
    auto const write = [](void *context, char const *bytes, std::size_t size) {
        return static_cast<corefile::OutputFile *>(context)->write(bytes, size);
    };
    // A file not closed is removed, and the one at the path stays.
    if (!printer.print(tree.root(), document::Sink{&file, write}))
        return false;
    return file.close();
}

DesignDescription::DesignDescription()
    : d(new Impl)
{
}

DesignDescription::~DesignDescription()
{
    delete d;
}

DesignDescription &DesignDescription::id(UTF8String const &text)
{
    d->id(text);
    return *this;
}

DesignDescription &DesignDescription::name(UTF8String const &text)
{
    d->name(text);
    return *this;
}

DesignDescription &DesignDescription::currentVersion(UTF8String const &text)
{
    d->currentVersion(text);
    return *this;
}

DesignDescription &DesignDescription::designGraph(DesignGraph const &graph)
{
    d->designGraph(*graph.d);
    return *this;
}

bool DesignDescription::toJson(UTF8String const &path)
{
    return d->toJson(path);
}

} // namespace velmarin::quillmesh::designdescription
