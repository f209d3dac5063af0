#ifndef VEXOCORE_IO_FILEDATAWRITESTREAM_H
#define VEXOCORE_IO_FILEDATAWRITESTREAM_H

#include <vexocore/Export.h>

#include <cstddef>

namespace velmarin::quillmesh::core::io {

/// Writes bytes to one file, through a buffer of the size given.
///
/// The stream copies the path at construction. `openForWrite` creates the
/// file or truncates an existing one; `write` appends; `closeForWrite`
/// flushes and closes, and is true only if every byte written since the
/// opening reached the file. The destructor closes a file left open.
class VEXOCORE_EXPORT FileDataWriteStream {
public:
    /// `path` is a NUL-terminated wide path (see WideString); `bufferSize`
    /// is the size of the write buffer in bytes.
    FileDataWriteStream(wchar_t const *path, std::size_t bufferSize);
    ~FileDataWriteStream();
    FileDataWriteStream(FileDataWriteStream const &) = delete;
    FileDataWriteStream &operator=(FileDataWriteStream const &) = delete;

    /// True when the file at the path is open and takes bytes. The empty
    /// path, and a path that cannot be represented on this system, fail.
    bool openForWrite();
    /// Writes `size` bytes; returns how many were taken (into the buffer or
    /// the file). Any failure or short write is remembered for
    /// `closeForWrite`. Without an open file it takes nothing.
    std::size_t write(void const *data, std::size_t size);
    /// Flushes and closes. False if the file was never opened, or if any
    /// byte did not reach it.
    bool closeForWrite();

private:
    struct Impl;
    Impl *d;
};

} // namespace velmarin::quillmesh::core::io

#endif
