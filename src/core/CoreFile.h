#ifndef DESIGNDESCRIPTION_SRC_CORE_COREFILE_H
#define DESIGNDESCRIPTION_SRC_CORE_COREFILE_H

#include <vexocore/io/FileDataWriteStream.h>
#include <vexocore/string/WideString.h>

#include <cstddef>

namespace velmarin::quillmesh::designdescription::corefile {

// Buffer size handed to the core library's file stream.
inline constexpr std::size_t streamBufferSize = 4096;

// Leaves the system's error (errno, or GetLastError() on Windows) saying that
// memory ran out, for a failure that the core library did not report.
void reportOutOfMemory() noexcept;

// The file that a document is written to, through the core library's file
// stream: opened, written in pieces, then closed, which is the verdict on
// every byte. After a false the system's error holds the first cause.
// Exceptions of the core library pass through.
class OutputFile {
public:
    // Decodes the UTF-8 path and makes the stream; opens nothing yet.
    explicit OutputFile(char const *path);
    OutputFile(OutputFile const &) = delete;
    OutputFile &operator=(OutputFile const &) = delete;

    // A path that is not UTF-8 fails with EILSEQ (Windows:
    // ERROR_NO_UNICODE_TRANSLATION).
    bool open();
    // Whether open() failed for that reason.
    bool notUtf8() const noexcept { return m_notUtf8; }
    // False once the stream took fewer bytes than given: it has failed, and
    // closing will say so too.
    bool write(char const *bytes, std::size_t size) { return m_stream.write(bytes, size) == size; }
    // True only if the file holds every byte written.
    bool close() { return m_stream.closeForWrite(); }

private:
    OutputFile(char const *path, core::string::WideString const &decoded);

    core::io::FileDataWriteStream m_stream;
    bool m_notUtf8;
};

} // namespace velmarin::quillmesh::designdescription::corefile

#endif
