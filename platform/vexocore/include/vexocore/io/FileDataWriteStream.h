#ifndef VEXOCORE_IO_FILEDATAWRITESTREAM_H
#define VEXOCORE_IO_FILEDATAWRITESTREAM_H

#include <vexocore/Export.h>

#include <cstddef>

/// @brief The core library's file output.
namespace velmarin::quillmesh::core::io {

/// @brief Writes bytes to one file, each piece as it is given.
///
/// The stream copies the path at construction. The bytes go to a new file
/// in the same folder as the target, and closeForWrite() puts that file in
/// place of the target, in one step, once every byte is on disk. Until then,
/// and whenever anything fails, a file at the path is left as it was (for
/// the rare exceptions, see closeForWrite()) and the new file is removed;
/// the destructor does the same for a file that was not closed.
///
/// @par What a crash can leave
/// On Linux, where the file system can make a file without a name
/// (O_TMPFILE: ext4, XFS, Btrfs, tmpfs and most others), the new file has
/// none until closeForWrite(), so a crash or kill at any moment leaves
/// nothing behind, with one exception: a replacement names the complete new
/// file ".<name>.<8 hex digits>.tmp" in the target's folder the moment
/// before it renames it over the target, and dying between the two leaves
/// that file. Elsewhere the new file has that hidden name from
/// openForWrite() on, and a crash before closeForWrite() ends leaves it,
/// partly written. Such a file can be deleted; nothing else removes it.
///
/// @par Owner, group and links
/// A replaced file keeps its permissions, its owner and, where this user
/// may set it, its group (otherwise the new file has the group that any new
/// file in that folder gets). When the owner cannot be kept, because the
/// file belongs to another user and this process may not give files away,
/// openForWrite() fails with EPERM and the file is left alone: replacing it
/// would take it from its owner. A set-user-id or set-group-id bit that the
/// system will not set on the new file makes closeForWrite() fail with EPERM
/// in the same way. It keeps its access list and extended attributes too
/// (every namespace this process may read and set, but security.ima and
/// security.evm, which describe the old bytes) and the inode flags its
/// owner sets. An access list or security label that the new file refuses
/// makes closeForWrite() fail with the system's errno; a user.* or
/// trusted.* attribute or a flag that it refuses is left out. A
/// set-group-id file whose group its owner has left, and an append-only or
/// immutable file, make openForWrite() fail with EPERM. Should something
/// else take the target's name while the
/// bytes are written, it is replaced only where openForWrite() would have
/// replaced it: a file of the same owner that this user may write; a link,
/// a pipe or another's file makes closeForWrite() fail (EEXIST, EACCES,
/// EPERM) and stays. A file with more than one hard link is replaced at the path only;
/// its other names keep the old bytes. A symbolic link at the path stays,
/// and the file it points to is replaced. A link that points to nothing
/// makes the file it names on POSIX systems; on Windows openForWrite()
/// fails and leaves the link alone.
///
/// @par Devices, pipes and shared folders (POSIX)
/// A device or FIFO at the path is written directly; a FIFO that no process
/// reads makes openForWrite() fail at once (ENXIO) rather than wait. A path
/// that names a descriptor of this process (/dev/stdout, /dev/stderr,
/// /dev/stdin, /dev/fd/N, /proc/self/fd/N) is written through that
/// descriptor as it stands, appending where it appends, and is never
/// reopened, truncated or replaced; the descriptor stays open, and one that
/// is not open for writing fails (EBADF). Bytes written to a device, pipe or
/// descriptor cannot be taken back when a later write fails. In a sticky
/// folder that anyone may write to, such as /tmp, a link, FIFO, device or
/// file that belongs neither to this process's user nor to the folder's
/// owner is neither followed, written nor replaced: openForWrite() fails
/// with EACCES, whatever the system's own protected_symlinks,
/// protected_fifos and protected_regular settings. Links on the way to the
/// target's folder are judged so too. The rule covers the sticky folder's
/// own entries only: a folder another user made inside it, and a sticky
/// folder only its group may write to, are judged as any other. A
/// descriptor path followed by a slash fails with ENOTDIR. Writing into a
/// pipe whose reader has gone raises SIGPIPE, as any write does, and writing
/// past RLIMIT_FSIZE raises SIGXFSZ; a host that ignores both gets EPIPE or
/// EFBIG instead. EINVAL or EROFS from a sync counts as done for pipes and
/// devices only.
///
/// @par Errors
/// After a call returns false, errno (POSIX) or GetLastError() (Windows)
/// holds the cause of the first failure since openForWrite(). Interrupted
/// system calls are made again.
///
/// A stream is used by one thread at a time.
class VEXOCORE_EXPORT FileDataWriteStream {
public:
    /// @brief Makes a stream for one file; nothing is opened yet.
    /// @param path A NUL-terminated wide path (see string::WideString),
    ///        copied.
    /// @param bufferSize Unused: the stream keeps no buffer, and each piece
    ///        goes to the file as it is given, so that a caller that prints
    ///        into a buffer of its own is not copied twice.
    /// @throws std::bad_alloc when memory runs out.
    FileDataWriteStream(wchar_t const *path, std::size_t bufferSize);
    /// @brief Removes the temporary file of a stream that was not closed,
    /// leaving the target as it was.
    ~FileDataWriteStream();
    /// @brief Not copyable: a stream owns its file.
    FileDataWriteStream(FileDataWriteStream const &) = delete;
    /// @brief Not assignable: a stream owns its file.
    FileDataWriteStream &operator=(FileDataWriteStream const &) = delete;

    /// @brief Makes the temporary file that will take the bytes.
    /// @return True when the stream is ready to take bytes for the path. The
    ///         empty path, a path that cannot be represented on this system,
    ///         a folder, a path whose folder cannot take a new file, and the
    ///         cases refused above fail; nothing is written or made then.
    /// @throws std::bad_alloc when memory runs out; no file is made then.
    bool openForWrite();
    /// @brief Writes bytes to the file.
    ///
    /// Any failure or short write is remembered for closeForWrite().
    /// @param data The bytes.
    /// @param size How many bytes.
    /// @return `size`, or 0 once anything failed. Without an open file it
    ///         takes nothing.
    std::size_t write(void const *data, std::size_t size);
    /// @brief Syncs to disk and replaces the target.
    ///
    /// The temporary file is gone afterwards either way.
    /// @return True when the target now holds every byte written, and they
    ///         are on disk. False if the file was never opened, if any byte
    ///         did not reach it, or if it could not be put in place; the file
    ///         at the path is then as it was, but for two cases. On POSIX,
    ///         when the last step, the sync of the folder that makes the new
    ///         name permanent, fails: the complete new file is in place, the
    ///         old one is gone, and only whether the new one survives a
    ///         crash of the system is unknown. On Windows, should the system
    ///         stop the replacement halfway and then refuse both to finish
    ///         and to undo it: no file is deleted, and the old file may be
    ///         left beside the path under a hidden name ending in ".bak".
    bool closeForWrite();

private:
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::core::io

#endif
