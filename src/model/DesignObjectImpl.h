#ifndef DESIGNDESCRIPTION_SRC_MODEL_DESIGNOBJECTIMPL_H
#define DESIGNDESCRIPTION_SRC_MODEL_DESIGNOBJECTIMPL_H

#include "Hidden.h"
#include "ReferenceIndex.h"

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

    void about(UTF8String const &text);
    void relativePath(UTF8String const &text);
    void displayName(UTF8String const &text);
    void contentType(UTF8String const &text);
    void metadata(UTF8String const &key, UTF8String const &value);
    void version(unsigned int version);
    // Types are the caller's text, or the default type's literal without a
    // string made for it on every call.
    void reference(char const *type, Impl const &target);
    void addReferenceMetadata(char const *type, Impl const &target, UTF8String const &key, UTF8String const &value);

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
    // An index of the node's "references", so that no operation walks
    // them. Only this record changes the references, and it updates the
    // index with every change, so the two never disagree. There is one
    // entry per type and one relationship per target, in the node as in the
    // index, so a lookup finds what a walk from the first element would.
    detail::ReferenceIndex m_referenceIndex;
};

} // namespace velmarin::quillmesh::designdescription

#endif
