#ifndef DESIGNDESCRIPTION_TOOLS_INPUTFILE_H
#define DESIGNDESCRIPTION_TOOLS_INPUTFILE_H

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ddtool {

// The largest file the reader takes: simdjson indexes bytes with 32 bits.
inline constexpr std::uint64_t maxFileSize = 0xFFFFFFFFull - simdjson::SIMDJSON_PADDING;

// What a file is called that had fewer bytes when it was read than when it
// was opened: another program cut it short meanwhile, and what was read is
// no document of anyone's (exit status 2). A file that is simply short on
// disk, a document whose end is missing, is read whole and is a finding.
inline constexpr char cutShortProblem[] = "the file was cut short while it was read";

// A file's bytes, read into memory of the reader's own, with the padding
// that simdjson reads past their end.
//
// The file is read, not mapped: bytes of a mapping change when another
// program writes the file, and simdjson's second stage trusts what its
// first stage saw (where a text's closing quote stands, how long a token
// is), so a rewrite between the two would send it, or the checks after it,
// past the end of the mapping. In memory of its own every byte stays as it
// was read, and a file cut short while it is read is a short read, not a
// bus error. The copy costs a pass over the bytes (on eight threads, in
// huge pages, about 0.05 s a GB more than a mapping took) and no memory
// that a mapping did not take too: the mapped pages counted in the
// reader's resident memory just as these do.
class Input {
public:
    Input() = default;
    Input(Input const &) = delete;
    Input &operator=(Input const &) = delete;

    char const *data() const { return m_bytes ? m_bytes.get() : ""; }
    std::size_t size() const { return m_size; }
    simdjson::padded_string_view view() const
    {
        return simdjson::padded_string_view(data(), m_size, m_size + simdjson::SIMDJSON_PADDING);
    }

    // Reads the whole file, or standard input for "-", on up to `jobs`
    // threads. Only a regular file or standard input is read: a FIFO, a
    // socket or a device is refused without waiting on it. False with a
    // sentence for a person in `problem` when it cannot: missing, a
    // folder, not a regular file, unreadable, too large, cut short while
    // read.
    bool read(std::string const &path, std::string &problem, unsigned jobs = 1);

private:
    bool reserve(std::size_t capacity);
    bool readRegular(int fd, std::uint64_t size, unsigned jobs, std::string &problem);
    bool readToEnd(int fd, std::string &problem);

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0; // without the padding
    std::size_t m_size = 0;
    bool m_hugePages = false;
};

} // namespace ddtool

#endif
