#ifndef VEXOCORE_IO_FILEDATAWRITESTREAM_H
#define VEXOCORE_IO_FILEDATAWRITESTREAM_H

#include <vexocore/Export.h>

#include <cstddef>

namespace velmarin::quillmesh::core::io {

/// Writes bytes to one file, through a buffer of the size given.
///
/// The stream copies the path at construction. The bytes go to a new
/// temporary file in the same folder as the target, and `closeForWrite`
/// puts that file in place of the target, in one step, once every byte is
/// on disk. Until then, and whenever anything fails, a file at the path is
/// left as it was (for the rare exceptions, see `closeForWrite`) and the
/// temporary file is removed; the destructor does the same for a file that
/// was not closed. A replaced file keeps its permissions; a symbolic link at
/// the path stays, and the file it points to is replaced. A link that points
/// to nothing makes the file it names on POSIX systems; on Windows
/// `openForWrite` fails and leaves the link alone. A device or pipe at the
/// path is written directly.
class VEXOCORE_EXPORT FileDataWriteStream {
public:
    /// `path` is a NUL-terminated wide path (see WideString); `bufferSize`
    /// is the size of the write buffer in bytes.
    FileDataWriteStream(wchar_t const *path, std::size_t bufferSize);
    ~FileDataWriteStream();
    FileDataWriteStream(FileDataWriteStream const &) = delete;
    FileDataWriteStream &operator=(FileDataWriteStream const &) = delete;

    /// True when the stream is ready to take bytes for the path. The empty
    /// path, a path that cannot be represented on this system, a folder, and
    /// a path whose folder cannot take a new file fail.
    bool openForWrite();
    /// Writes `size` bytes; returns how many were taken (into the buffer or
    /// the file). Any failure or short write is remembered for
    /// `closeForWrite`. Without an open file it takes nothing.
    std::size_t write(void const *data, std::size_t size);
    /// Flushes, syncs to disk and replaces the target. False if the file was
    /// never opened, if any byte did not reach it, or if it could not be put
    /// in place. False means the file at the path is either as it was, or
    /// (only when the final sync of the folder failed after the new file was
    /// put in place) holds the complete new bytes, whose durability the
    /// system could not confirm; the temporary file is gone either way. One
    /// exception, on Windows only: should the system stop the replacement
    /// halfway and then refuse both to finish and to undo it, no file is
    /// deleted, and the old file may be left beside the path under a hidden
    /// name ending in ".bak".
    bool closeForWrite();

private:
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::core::io

#endif
