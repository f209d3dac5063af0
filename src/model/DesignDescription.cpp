#include "DesignGraphImpl.h"
#include "Hidden.h"

#include "../core/CoreFile.h"
#include "../document/DocumentNames.h"
#include "../document/DocumentNodes.h"

#include <designdescription/DesignDescription.h>

#include <cjson/cJSON.h>

#include <cstring>
#include <memory>
#include <new>

namespace velmarin::quillmesh::designdescription {

using namespace document;

struct DESIGNDESCRIPTION_HIDDEN DesignDescription::Impl {
    using UTF8String = core::string::UTF8String;

    // Builds the default tree; throws std::bad_alloc when memory runs out.
    Impl();
    ~Impl();
    Impl(Impl const &) = delete;
    Impl &operator=(Impl const &) = delete;

    void id(UTF8String const &text);
    void name(UTF8String const &text);
    void currentVersion(UTF8String const &text);
    void designGraph(DesignGraph::Impl &graph);
    bool toJson(UTF8String const &path);

    // The root object; owns the whole tree.
    cJSON *root = nullptr;
    // The root's description object, inside the tree of root.
    cJSON *description = nullptr;

private:
    // The description's members, kept as they are made and replaced.
    cJSON *m_id = nullptr;
    cJSON *m_name = nullptr;
    cJSON *m_currentVersion = nullptr;
    cJSON *m_designGraphs = nullptr;
};

namespace {

struct PrintedText {
    void operator()(char *text) const noexcept { cJSON_free(text); }
};

} // namespace

DesignDescription::Impl::Impl()
{
    OwnedNode built(cJSON_CreateObject());
    cJSON *const r = built.get();
    OwnedNode unlinked(cJSON_CreateObject());
    cJSON *const desc = unlinked.get();
    bool const complete = r != nullptr && desc != nullptr
        && addMember(r, member::documentName, makeDefaultText(defaults::documentName))
        && addMember(r, member::documentVersion, makeDefaultText(defaults::documentVersion))
        && addMember(desc, member::descriptionId, m_id = makeDefaultText(defaults::descriptionId))
        && addMember(desc, member::descriptionName, m_name = makeDefaultText(defaults::descriptionName))
        && addMember(desc, member::currentVersion, m_currentVersion = makeDefaultText(defaults::currentVersion))
        && addMember(desc, member::designGraphs, m_designGraphs = cJSON_CreateArray())
        && addMember(r, member::designDescription, unlinked.release());
    if (!complete)
        throw std::bad_alloc();
    root = built.release();
    description = desc;
}

DesignDescription::Impl::~Impl()
{
    deleteNode(root);
}

void DesignDescription::Impl::id(UTF8String const &text)
{
    replaceMember(description, m_id, makeText(text.string()));
}

void DesignDescription::Impl::name(UTF8String const &text)
{
    replaceMember(description, m_name, makeText(text.string()));
}

void DesignDescription::Impl::currentVersion(UTF8String const &text)
{
    replaceMember(description, m_currentVersion, makeText(text.string()));
}

void DesignDescription::Impl::designGraph(DesignGraph::Impl &graph)
{
    // A node in two places would be freed twice; a second attach is ignored.
    if (graph.attached)
        return;
    if (cJSON_AddItemToArray(m_designGraphs, graph.node))
        graph.attached = true;
}

bool DesignDescription::Impl::toJson(UTF8String const &path)
{
    // The whole text exists before the file is touched, so a failed print
    // leaves any file at the path as it was.
    std::unique_ptr<char, PrintedText> const text(cJSON_PrintUnformatted(root));
    if (!text)
        return false;
    return corefile::writeFile(path, text.get(), std::strlen(text.get()));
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
