#ifndef DESIGNDESCRIPTION_DESIGNDESCRIPTION_H
#define DESIGNDESCRIPTION_DESIGNDESCRIPTION_H

#include <designdescription/Export.h>

#include <vexocore/string/UTF8String.h>

namespace velmarin::quillmesh::designdescription {

class DesignGraph;

/// The root of one design description document. It owns the whole document:
/// destroying it frees every graph attached to it and every design object in
/// those graphs, whose handles may then only be destroyed (the caller's
/// duty). Texts are copied UTF-8; when memory runs out a setter leaves the
/// description as it was.
///
/// A description, its graphs and their objects are used by one thread at a
/// time.
class DESIGNDESCRIPTION_EXPORT DesignDescription {
public:
    using UTF8String = core::string::UTF8String;

    DesignDescription();
    ~DesignDescription();
    DesignDescription(DesignDescription const &) = delete;
    DesignDescription &operator=(DesignDescription const &) = delete;

    DesignDescription &id(UTF8String const &text);
    DesignDescription &name(UTF8String const &text);
    DesignDescription &currentVersion(UTF8String const &text);
    /// Moves the graph into this description. A graph that is already
    /// attached stays where it is and the call does nothing.
    DesignDescription &designGraph(DesignGraph const &graph);

    /// Writes the document, as one line of JSON, to the file at `path`
    /// (UTF-8). True when every byte reached the file. False, with any file
    /// at the path left as it was, when the path is not valid UTF-8 or
    /// cannot be written, when memory runs out while printing, or when the
    /// document would reach 2 GiB; std::bad_alloc from the C++ allocator
    /// passes through. The description is unchanged and may be written
    /// again.
    bool toJson(UTF8String const &path);

private:
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::designdescription

#endif
