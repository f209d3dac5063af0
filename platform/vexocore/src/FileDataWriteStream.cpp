#include <vexocore/io/FileDataWriteStream.h>

#include "NativeFile.h"

#include <cstring>
#include <memory>

namespace velmarin::quillmesh::core::io {

struct FileDataWriteStream::Impl {
    detail::NativeFile file;
    // A plain array: standard containers would add template instances to
    // the library's exported symbols.
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t capacity = 0;
    std::size_t used = 0;
    // Set once any byte failed to reach the file since the opening.
    bool failed = false;

    bool flush() noexcept
    {
        if (used == 0)
            return true;
        bool const ok = file.writeAll(buffer.get(), used);
        used = 0;
        return ok;
    }
};

FileDataWriteStream::FileDataWriteStream(wchar_t const *path, std::size_t bufferSize)
    : d(new Impl)
{
    try {
        // A path that cannot name a file stays empty, and opening fails.
        d->file.setPath(path);
        d->capacity = bufferSize;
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
    // Reserve the buffer before the file exists, so that running out of
    // memory leaves no file behind.
    if (!d->buffer && d->capacity != 0)
        d->buffer.reset(new unsigned char[d->capacity]);
    d->used = 0;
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
    // A block at least as large as the buffer goes to the file in one piece.
    if (size >= d->capacity) {
        if (!d->flush() || !d->file.writeAll(data, size)) {
            d->failed = true;
            return 0;
        }
        return size;
    }
    if (d->used + size > d->capacity && !d->flush()) {
        d->failed = true;
        return 0;
    }
    std::memcpy(d->buffer.get() + d->used, data, size);
    d->used += size;
    return size;
}

bool FileDataWriteStream::closeForWrite()
{
    if (!d->file.isOpen())
        return false;
    // Only a file that took every byte replaces the one at the path.
    if (d->failed || !d->flush()) {
        d->file.discard();
        return false;
    }
    return d->file.commit();
}

} // namespace velmarin::quillmesh::core::io
