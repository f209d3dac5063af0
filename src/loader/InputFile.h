#ifndef DESIGNDESCRIPTION_SRC_LOADER_INPUTFILE_H
#define DESIGNDESCRIPTION_SRC_LOADER_INPUTFILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmarin::quillmesh::designdescription::loader {

// What a file is called that had fewer bytes when it was read than when it
// was opened: another program cut it short meanwhile, and what was read is
// no document of anyone's. A file that is simply short on disk, a document
// whose end is missing, is read whole and is a finding.
inline constexpr char cutShortProblem[] = "the file was cut short while it was read";

// A file's bytes, read into memory of the reader's own.
//
// The file is read, not mapped: bytes of a mapping change when another
// program writes the file, and a reading that judged a text by its bytes
// once must find the same bytes when it hands the text out; in memory of
// its own every byte stays as it was read, and a file cut short while it
// is read is a short read, not a bus error. The copy costs a pass over the
// bytes and no memory that a mapping did not take too: the mapped pages
// counted in the reader's resident memory just as these do.
class Input {
public:
    Input() = default;
    Input(Input const &) = delete;
    Input &operator=(Input const &) = delete;

    // Writable: the command's reading in pieces moves bytes about and puts
    // them back.
    char *data() { return m_bytes ? m_bytes.get() : m_empty; }
    char const *data() const { return m_bytes ? m_bytes.get() : m_empty; }
    std::size_t size() const { return m_size; }
    std::string_view view() const { return std::string_view(data(), m_size); }
    // The system's code of the last failed read (errno, or GetLastError()
    // on Windows); 0 where the failure was none of the system's (cut short).
    int systemError() const { return m_error; }

    // Where "-" names standard input, as on a command line; elsewhere (the
    // library's loader) it is the file of that name.
    enum class Dash { standardInput, file };

    // Reads the whole file, or on POSIX standard input for "-" where `dash`
    // says so, on up to `jobs` threads. The path is UTF-8. Only a regular
    // file or standard input is read: a FIFO, a socket or a device is
    // refused without waiting on it. False with a sentence for a person in
    // `problem` when it cannot: missing, a folder, not a regular file,
    // unreadable, cut short while read, no memory for it (noMemory()).
    bool read(std::string const &path, std::string &problem, unsigned jobs = 1, Dash dash = Dash::file);
    // Whether the last failure was that memory ran out.
    bool noMemory() const { return m_noMemory; }

    // Takes a copy of bytes in memory.
    bool copy(void const *bytes, std::size_t size);

private:
    bool reserve(std::size_t capacity);
    // The system's text for `code`, which is kept as the failure's.
    std::string failed(int code);
    bool readRegular(int fd, std::uint64_t size, unsigned jobs, std::string &problem);
    bool readToEnd(int fd, std::string &problem);

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    int m_error = 0;
    bool m_noMemory = false;
    bool m_hugePages = false;
    char m_empty[1] = {};
};

} // namespace velmarin::quillmesh::designdescription::loader

#endif
