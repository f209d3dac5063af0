#ifndef DESIGNDESCRIPTION_SRC_MODEL_DESIGNOBJECTIMPL_H
#define DESIGNDESCRIPTION_SRC_MODEL_DESIGNOBJECTIMPL_H

#include "Hidden.h"
#include "Outcome.h"

#include "../document/Arena.h"
#include "../document/ObjectFragment.h"

#include <designdescription/DesignObject.h>

#include <cstdint>
#include <string_view>

namespace velmarin::quillmesh::designdescription {

// Taken from the thread's arena, like its node, rather than allocated.
struct DESIGNDESCRIPTION_HIDDEN DesignObject::Impl : document::arena::Record {
    using UTF8String = core::string::UTF8String;

    // Builds the node with all its members and takes the next id; throws
    // std::bad_alloc, with no id used up, when memory runs out.
    Impl();
    // Frees the node unless a graph has taken it.
    ~Impl();
    Impl(Impl const &) = delete;
    Impl &operator=(Impl const &) = delete;

    // Texts are UTF-8 views holding no NUL, measured once by the handle
    // (Texts.h) or, from the C interface's pointer, by the conversion, so
    // that no one makes a string to pass one.
    Outcome about(std::string_view text) noexcept;
    Outcome relativePath(std::string_view text) noexcept;
    Outcome displayName(std::string_view text) noexcept;
    Outcome contentType(std::string_view text) noexcept;
    Outcome metadata(std::string_view key, std::string_view value) noexcept;
    void version(unsigned int version) noexcept;
    // Types are the caller's text, or the default type's literal.
    Outcome reference(std::string_view type, Impl const &target) noexcept;
    Outcome addReferenceMetadata(std::string_view type, Impl const &target, std::string_view key,
                                 std::string_view value) noexcept;

    // The design object id. Kept beside the node, which holds the same
    // number for printing, so that naming an object as a target or root
    // never reads its node: that node may be gone with a graph that was
    // never attached.
    std::int32_t id() const noexcept { return m_id; }

    // The object's node, its members and their memory.
    document::ObjectFragment node;
    // True once a graph holds the node; from then on its tree owns it.
    bool attached = false;

private:
    explicit Impl(std::int32_t id);

    std::int32_t m_id;
};

} // namespace velmarin::quillmesh::designdescription

#endif
