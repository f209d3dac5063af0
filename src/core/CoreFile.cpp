#include "CoreFile.h"

#include <vexocore/io/FileDataWriteStream.h>
#include <vexocore/string/StringAlgorithm.h>
#include <vexocore/string/WideString.h>

namespace velmarin::quillmesh::designdescription::corefile {

namespace {

// The stream copies the path, so the decoded wide text may die as soon as
// the stream is made.
core::io::FileDataWriteStream openStream(core::string::UTF8String const &path)
{
    char const *const utf8 = path;
    return core::io::FileDataWriteStream(core::string::StringAlgorithm::UTF8Decode(utf8).value(), streamBufferSize);
}

} // namespace

bool writeFile(core::string::UTF8String const &path, char const *data, std::size_t size)
{
    core::io::FileDataWriteStream stream = openStream(path);
    if (!stream.openForWrite())
        return false;
    // The count is not needed: the stream remembers a short write, and
    // closeForWrite is the verdict on every byte.
    (void)stream.write(data, size);
    return stream.closeForWrite();
}

} // namespace velmarin::quillmesh::designdescription::corefile
