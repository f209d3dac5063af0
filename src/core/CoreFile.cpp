#include "CoreFile.h"

#include <vexocore/string/StringAlgorithm.h>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <cerrno>
#endif

namespace velmarin::quillmesh::designdescription::corefile {

void reportOutOfMemory() noexcept
{
#if defined(_WIN32)
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
#else
    errno = ENOMEM;
#endif
}

OutputFile::OutputFile(char const *path)
    : OutputFile(path, core::string::StringAlgorithm::UTF8Decode(path))
{
}

// The stream copies the path, so the decoded wide text dies as soon as the
// stream is made, before it is opened. Decoding gives the empty text for a
// text that is not UTF-8.
OutputFile::OutputFile(char const *path, core::string::WideString const &decoded)
    : m_stream(decoded.value(), streamBufferSize)
    , m_notUtf8(*path != '\0' && *decoded.value() == L'\0')
{
}

bool OutputFile::open()
{
    if (m_notUtf8) {
#if defined(_WIN32)
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
#else
        errno = EILSEQ;
#endif
        return false;
    }
    return m_stream.openForWrite();
}

} // namespace velmarin::quillmesh::designdescription::corefile
