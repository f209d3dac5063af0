#ifndef VEXOCORE_IO_FILEDATAWRITESTREAM_H
#define VEXOCORE_IO_FILEDATAWRITESTREAM_H

#include <vexocore/Export.h>

#include <cstddef>

/// @brief The core library's file output.
namespace velmarin::quillmesh::core::io {

/// @brief Writes bytes to one file, through a buffer of the size given.
///
/// The stream copies the path at construction. The bytes go to a new
/// temporary file in the same folder as the target, and closeForWrite()
/// puts that file in place of the target, in one step, once every byte is
/// on disk. Until then, and whenever anything fails, a file at the path is
/// left as it was (for the rare exceptions, see closeForWrite()) and the
/// temporary file is removed; the destructor does the same for a file that
/// was not closed.
///
/// A replaced file keeps its permissions; a symbolic link at the path stays,
/// and the file it points to is replaced. A link that points to nothing
/// makes the file it names on POSIX systems; on Windows openForWrite() fails
/// and leaves the link alone. A device or pipe at the path is written
/// directly.
///
/// A stream is used by one thread at a time.
class VEXOCORE_EXPORT FileDataWriteStream {
public:
    /// @brief Makes a stream for one file; nothing is opened yet.
    /// @param path A NUL-terminated wide path (see string::WideString),
    ///        copied.
    /// @param bufferSize The size of the write buffer in bytes.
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
    ///         a folder, and a path whose folder cannot take a new file fail.
    /// @throws std::bad_alloc when the buffer cannot be allocated; no file
    ///         is made then.
    bool openForWrite();
    /// @brief Writes bytes to the file, through the buffer.
    ///
    /// Any failure or short write is remembered for closeForWrite().
    /// @param data The bytes.
    /// @param size How many bytes.
    /// @return How many were taken (into the buffer or the file). Without an
    ///         open file it takes nothing.
    std::size_t write(void const *data, std::size_t size);
    /// @brief Flushes, syncs to disk and replaces the target.
    ///
    /// The temporary file is gone afterwards either way.
    /// @return True when the target now holds every byte written. False if
    ///         the file was never opened, if any byte did not reach it, or if
    ///         it could not be put in place. False means the file at the
    ///         path is either as it was, or (only when the final sync of the
    ///         folder failed after the new file was put in place) holds the
    ///         complete new bytes, whose durability the system could not
    ///         confirm. One exception, on Windows only: should the system
    ///         stop the replacement halfway and then refuse both to finish
    ///         and to undo it, no file is deleted, and the old file may be
    ///         left beside the path under a hidden name ending in ".bak".
    bool closeForWrite();

private:
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::core::io

#endif
