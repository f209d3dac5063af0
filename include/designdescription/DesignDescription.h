#ifndef DESIGNDESCRIPTION_DESIGNDESCRIPTION_H
#define DESIGNDESCRIPTION_DESIGNDESCRIPTION_H

#include <designdescription/Export.h>

#include <vexocore/string/UTF8String.h>

#include <string_view>

/// @brief The design model: the three handle classes with which a host
/// describes a design and writes its design description document.
namespace velmarin::quillmesh::designdescription {

namespace detail {
struct HandleAccess;
}

class DesignGraph;

/// @brief The root of one design description document, and the only class
/// that writes it.
///
/// A description holds three texts (its id, its name and its current
/// version) and the design graphs attached to it. Its constructor makes the
/// default document; the setters replace a text; designGraph() takes a graph
/// in; toJson() writes the whole document to a file. Nothing reads a value
/// back: the file is the only output.
///
/// @par Ownership and lifetime
/// The description owns the whole document: destroying it frees every graph
/// attached to it and every design object in those graphs. The handles of
/// those graphs and objects may then only be destroyed; that is the
/// caller's duty.
///
/// @par Threads
/// A description, its graphs and their objects share one document and are
/// used by one thread at a time: no two calls on any of them may overlap in
/// time, toJson() included. Two descriptions share nothing.
///
/// @par Texts and failures
/// Texts are copied UTF-8; when memory runs out a setter leaves the
/// description as it was. Each text setter takes its text in three forms,
/// which give the same document: a UTF8String; a NUL-terminated
/// `char const *` (a string literal takes this one), read once and taken
/// without a UTF8String made of it, null being the empty text as for a
/// UTF8String made of null; and a `std::string_view` (a `std::string` takes
/// this one), whose bytes need no NUL after them and are copied up to the
/// first NUL among them, as a UTF8String made of the view's data would hold
/// them.
class DESIGNDESCRIPTION_EXPORT DesignDescription {
public:
    /// @brief The core library's UTF-8 text, in which every text is passed.
    using UTF8String = core::string::UTF8String;

    /// @brief Makes the default document: empty id and name, current
    /// version "1", no graphs.
    /// @throws std::bad_alloc when memory runs out; no description exists
    /// then.
    DesignDescription();
    /// @brief Frees the document with every graph and design object attached
    /// to it.
    ///
    /// Their handles may afterwards only be destroyed.
    ~DesignDescription();
    /// @brief Not copyable: each description is the one owner of its document.
    DesignDescription(DesignDescription const &) = delete;
    /// @brief Not assignable: each description is the one owner of its
    /// document.
    DesignDescription &operator=(DesignDescription const &) = delete;

    /// @brief Sets the description's "id" to a copy of @p text; the last call
    /// wins.
    /// @param text UTF-8, copied up to its first NUL; may be dropped once the
    ///        call returns. The empty text gives the empty string.
    /// @return This description, for chained calls.
    DesignDescription &id(UTF8String const &text);
    /// @brief Same as id(UTF8String const &), the text read once.
    /// @param text UTF-8, NUL-terminated; null gives the empty text.
    /// @return This description, for chained calls.
    DesignDescription &id(char const *text);
    /// @brief Same as id(UTF8String const &), the text's length known.
    /// @param text UTF-8, copied up to its first NUL, if it holds one.
    /// @return This description, for chained calls.
    DesignDescription &id(std::string_view text);
    /// @brief Sets the description's "name" to a copy of @p text; the last
    /// call wins. The document's own name stays as it is.
    /// @param text UTF-8, copied up to its first NUL.
    /// @return This description, for chained calls.
    DesignDescription &name(UTF8String const &text);
    /// @brief Same as name(UTF8String const &), the text read once.
    /// @param text UTF-8, NUL-terminated; null gives the empty text.
    /// @return This description, for chained calls.
    DesignDescription &name(char const *text);
    /// @brief Same as name(UTF8String const &), the text's length known.
    /// @param text UTF-8, copied up to its first NUL, if it holds one.
    /// @return This description, for chained calls.
    DesignDescription &name(std::string_view text);
    /// @brief Sets the description's "currentVersion" to a copy of @p text;
    /// the last call wins.
    /// @param text UTF-8, copied up to its first NUL.
    /// @return This description, for chained calls.
    DesignDescription &currentVersion(UTF8String const &text);
    /// @brief Same as currentVersion(UTF8String const &), the text read once.
    /// @param text UTF-8, NUL-terminated; null gives the empty text.
    /// @return This description, for chained calls.
    DesignDescription &currentVersion(char const *text);
    /// @brief Same as currentVersion(UTF8String const &), the text's length known.
    /// @param text UTF-8, copied up to its first NUL, if it holds one.
    /// @return This description, for chained calls.
    DesignDescription &currentVersion(std::string_view text);
    /// @brief Moves the graph, with the design objects in it, to the end of
    /// this description's graphs.
    ///
    /// From then on the description owns the graph, and the graph's handle
    /// goes on changing it here: the document shows the graph as it is when
    /// toJson() runs. A graph that is already attached stays where it is and
    /// the call does nothing.
    /// @param graph The graph to attach.
    /// @return This description, for chained calls.
    DesignDescription &designGraph(DesignGraph const &graph);

    /// @brief Writes the document, as one line of JSON, to the file at
    /// @p path.
    ///
    /// The file holds exactly the printed document: no whitespace between
    /// tokens, no byte-order mark, no terminating NUL or line end, and the
    /// same model always gives the same bytes. The document is printed
    /// straight into the file, piece by piece, so writing takes no more
    /// memory than a buffer of 256 KiB whatever the document's size, and a
    /// document of any size that the disk takes is written. The bytes go to
    /// a new file beside the target, which replaces the target only once
    /// every byte is on disk, so an existing file is never lost or
    /// half-written. A replaced file keeps its permissions, owner, group,
    /// access list, the extended attributes this process may read and set,
    /// and the inode flags its owner sets. Where one cannot be kept and its
    /// loss would change who may read or write the file (another owner, a
    /// set-id bit whose meaning would change, an access list or security
    /// label the new file refuses, an append-only or immutable file),
    /// toJson() fails and the file stays as it was; a user.* or trusted.*
    /// attribute or a flag that the new file refuses is left out. What a
    /// crash can leave, and how links, devices, pipes, the program's own
    /// /dev/stdout (a trailing slash fails), append-only folders, folders
    /// that may be written but not read and shared folders such as /tmp are
    /// treated, is told at core::io::FileDataWriteStream.
    ///
    /// The description is unchanged and may be changed and written again
    /// any number of times. No call on the description, its graphs or their
    /// objects may overlap the write.
    /// @param path The file's path, UTF-8.
    /// @return True when every byte reached the file and is on disk. False,
    ///         with any file at the path left as it was, when the path is not
    ///         valid UTF-8 or cannot be written, when the disk does not take
    ///         every byte, or when the buffer cannot be allocated. One false
    ///         leaves the new document in place: when the system could not
    ///         confirm the very last step, the sync of the folder that makes
    ///         the new name permanent, the complete new file is at the path
    ///         and the old one is gone; only whether it would survive a
    ///         crash of the system is unknown. After a false, errno (POSIX)
    ///         or GetLastError() (Windows) holds the cause of the first
    ///         failure, as the system reported it: ENOENT for a missing
    ///         folder, EACCES for a refused permission, ENOSPC for a full
    ///         disk, EFBIG for a document larger than the file system or a
    ///         limit allows, EILSEQ for a path that is not UTF-8, ENOMEM
    ///         when the buffer cannot be allocated.
    /// @throws std::bad_alloc from the C++ allocator, which passes through.
    bool toJson(UTF8String const &path);

private:
    // The C interface, built into the library, works on the same records.
    friend struct detail::HandleAccess;
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::designdescription

#endif
