#ifndef DESIGNDESCRIPTION_SRC_MODEL_DESIGNDESCRIPTIONIMPL_H
#define DESIGNDESCRIPTION_SRC_MODEL_DESIGNDESCRIPTIONIMPL_H

#include "DesignGraphImpl.h"
#include "Hidden.h"
#include "Outcome.h"

#include "../document/DescriptionFragment.h"

#include <designdescription/DesignDescription.h>

#include <string_view>

namespace velmarin::quillmesh::designdescription {

struct DESIGNDESCRIPTION_HIDDEN DesignDescription::Impl {
    // Builds the default tree; throws std::bad_alloc when memory runs out.
    Impl() = default;
    ~Impl() { tree.release(); }
    Impl(Impl const &) = delete;
    Impl &operator=(Impl const &) = delete;

    // Texts are measured (DesignObject::Impl).
    using Text = document::DescriptionFragment::Text;
    Outcome id(std::string_view text) noexcept { return doneUnless(tree.setText(Text::id, text)); }
    Outcome name(std::string_view text) noexcept { return doneUnless(tree.setText(Text::name, text)); }
    Outcome currentVersion(std::string_view text) noexcept
    {
        return doneUnless(tree.setText(Text::currentVersion, text));
    }
    Outcome designGraph(DesignGraph::Impl &graph) noexcept;
    // After writeFailed or outOfMemory the system's error holds the cause.
    // Exceptions of the core library pass through.
    Outcome toJson(char const *path);

    // The root object and the description object, and the memory of the
    // whole tree.
    document::DescriptionFragment tree;
};

} // namespace velmarin::quillmesh::designdescription

#endif
