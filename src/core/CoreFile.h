#ifndef DESIGNDESCRIPTION_SRC_CORE_COREFILE_H
#define DESIGNDESCRIPTION_SRC_CORE_COREFILE_H

#include <vexocore/string/UTF8String.h>

#include <cstddef>

namespace velmarin::quillmesh::designdescription::corefile {

// Buffer size handed to the core library's file stream.
inline constexpr std::size_t streamBufferSize = 4096;

// Writes `size` bytes from `data` to the file at the UTF-8 `path`, in one
// write through the core library's file stream. True when the stream opened
// the file and, on closing, reported every byte written. Exceptions of the
// core library pass through.
bool writeFile(core::string::UTF8String const &path, char const *data, std::size_t size);

} // namespace velmarin::quillmesh::designdescription::corefile

#endif
