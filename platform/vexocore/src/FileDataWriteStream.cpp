#include <vexocore/io/FileDataWriteStream.h>

#include "NativeFile.h"

namespace velmarin::quillmesh::core::io {

// The stream keeps no buffer of its own: its one caller prints into a
// buffer of its own and hands over pieces far larger than the size given,
// so a second buffer would only copy them.
struct FileDataWriteStream::Impl {
    detail::NativeFile file;
    // Set once any byte failed to reach the file since the opening.
    bool failed = false;
};

FileDataWriteStream::FileDataWriteStream(wchar_t const *path, std::size_t /*bufferSize*/)
    : d(new Impl)
{
    try {
        // A path that cannot name a file stays empty, and opening fails.
        d->file.setPath(path);
    } catch (...) {
        delete d;
        throw;
    }
}

FileDataWriteStream::~FileDataWriteStream()
{
    delete d;
}

bool FileDataWriteStream::openForWrite()
{
    if (d->file.isOpen())
        return false;
    d->failed = false;
    return d->file.open();
}

std::size_t FileDataWriteStream::write(void const *data, std::size_t size)
{
    if (!d->file.isOpen() || d->failed) {
        d->failed = true;
        return 0;
    }
    if (size == 0)
        return 0;
    if (!d->file.writeAll(data, size)) {
        d->failed = true;
        return 0;
    }
    return size;
}

bool FileDataWriteStream::closeForWrite()
{
    if (!d->file.isOpen())
        return false;
    // Only a file that took every byte replaces the one at the path.
    if (d->failed) {
        d->file.discard();
        return false;
    }
    return d->file.commit();
}

} // namespace velmarin::quillmesh::core::io
