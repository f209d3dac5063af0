#ifndef DESIGNDESCRIPTION_SRC_MODEL_DESIGNOBJECTIMPL_H
#define DESIGNDESCRIPTION_SRC_MODEL_DESIGNOBJECTIMPL_H

#include "Hidden.h"
#include "Outcome.h"

#include "../document/ObjectFragment.h"

#include <designdescription/DesignObject.h>

#include <cstdint>

namespace velmarin::quillmesh::designdescription {

struct DESIGNDESCRIPTION_HIDDEN DesignObject::Impl {
    using UTF8String = core::string::UTF8String;

    // Builds the node with all its members and takes the next id; throws
    // std::bad_alloc, with no id used up, when memory runs out.
    Impl();
    // Frees the node unless a graph has taken it.
    ~Impl();
    Impl(Impl const &) = delete;
    Impl &operator=(Impl const &) = delete;

    // Texts are NUL-terminated UTF-8, the handle's UTF8String or the C
    // interface's own pointer, so that neither makes a string to pass one.
    Outcome about(char const *text) noexcept;
    Outcome relativePath(char const *text) noexcept;
    Outcome displayName(char const *text) noexcept;
    Outcome contentType(char const *text) noexcept;
    Outcome metadata(char const *key, char const *value) noexcept;
    void version(unsigned int version) noexcept;
    // Types are the caller's text, or the default type's literal. Throws
    // std::bad_alloc, with the object unchanged, when the index cannot
    // grow.
    Outcome reference(char const *type, Impl const &target);
    Outcome addReferenceMetadata(char const *type, Impl const &target, char const *key, char const *value) noexcept;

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
