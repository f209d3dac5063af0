#ifndef DESIGNDESCRIPTION_DESIGNOBJECT_H
#define DESIGNDESCRIPTION_DESIGNOBJECT_H

#include <designdescription/Export.h>

#include <vexocore/string/UTF8String.h>

namespace velmarin::quillmesh::designdescription {

class DesignGraph;

/// One design object: an id drawn at construction, a version, four texts,
/// metadata and typed references to other design objects.
///
/// Ids are 1, 2, 3, ... in construction order across the whole process
/// (wrapping after 2147483647 to -2147483648); an object that is never put
/// into a graph still uses up its id. Constructions must not overlap in time
/// on two threads.
///
/// After `DesignGraph::designObject` the object lives in that graph, and
/// this handle goes on changing it there. The caller's duty: once the
/// `DesignDescription` that holds the graph has been destroyed, or the graph
/// was destroyed without ever being attached to a description, the object is
/// gone with it, and its handle may only be destroyed or named as the target
/// of a reference or as a root (which use its id only). An object that was
/// never put into a graph is freed with its handle.
///
/// Every text is copied, up to its first NUL; the caller may destroy it once
/// the call returns. Texts are UTF-8: the document is valid JSON only if they
/// are. When memory runs out, a setter leaves the object as it was, and an
/// operation that needs memory of the C++ allocator (a constructor,
/// `reference`) throws std::bad_alloc, also leaving everything as it was.
class DESIGNDESCRIPTION_EXPORT DesignObject {
public:
    using UTF8String = core::string::UTF8String;

    DesignObject();
    ~DesignObject();
    DesignObject(DesignObject const &) = delete;
    DesignObject &operator=(DesignObject const &) = delete;

    DesignObject &about(UTF8String const &text);
    DesignObject &relativePath(UTF8String const &text);
    DesignObject &displayName(UTF8String const &text);
    DesignObject &contentType(UTF8String const &text);
    /// Appends the pair to the metadata; a key given twice stands twice.
    DesignObject &metadata(UTF8String const &key, UTF8String const &value);
    DesignObject &version(unsigned int version);

    /// Records a reference of the type "x-ref" to `target`, by its id.
    DesignObject &reference(DesignObject const &target);
    /// Records a reference of `type` to `target`, by its id. Types are
    /// compared byte for byte; each type has one entry, whose ids keep call
    /// order, repeats included.
    DesignObject &reference(UTF8String const &type, DesignObject const &target);
    /// Adds `key: value` to the relationship of `target` in the "x-ref"
    /// entry; does nothing unless `target` is referenced there.
    DesignObject &addReferenceMetadata(DesignObject const &target, UTF8String const &key,
                                       UTF8String const &value);
    /// Adds `key: value` to the relationship of `target` in the entry of
    /// `type`; does nothing unless `target` is referenced there.
    DesignObject &addReferenceMetadata(UTF8String const &type, DesignObject const &target,
                                       UTF8String const &key, UTF8String const &value);

private:
    friend class DesignGraph;
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::designdescription

#endif
