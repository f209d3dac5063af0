#include "CoreFile.h"

#include <vexocore/string/StringAlgorithm.h>
#include <vexocore/string/WideString.h>

namespace velmarin::quillmesh::designdescription::corefile {

// The stream copies the path, so the decoded wide text dies as soon as the
// stream is made, before it is opened.
OutputFile::OutputFile(core::string::UTF8String const &path)
    : m_stream(core::string::StringAlgorithm::UTF8Decode(static_cast<char const *>(path)).value(), streamBufferSize)
{
}

} // namespace velmarin::quillmesh::designdescription::corefile
