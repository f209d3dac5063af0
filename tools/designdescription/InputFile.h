#ifndef DESIGNDESCRIPTION_TOOLS_INPUTFILE_H
#define DESIGNDESCRIPTION_TOOLS_INPUTFILE_H

#include <simdjson.h>

#include <string>

namespace ddtool {

// The largest file the reader takes: simdjson indexes bytes with 32 bits.
inline constexpr std::uint64_t maxFileSize = 0xFFFFFFFFull - simdjson::SIMDJSON_PADDING;

// A file's bytes with the padding that simdjson reads past their end: a
// regular file mapped into memory as it is (no copy beside the system's
// own), anything else read into a buffer.
class Input {
public:
    Input() = default;
    ~Input();
    Input(Input const &) = delete;
    Input &operator=(Input const &) = delete;

    char const *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    simdjson::padded_string_view view() const
    {
        return simdjson::padded_string_view(m_data, m_size, m_size + simdjson::SIMDJSON_PADDING);
    }

    // Reads the whole file, or standard input for "-". False with a
    // sentence for a person in `problem` when it cannot: missing, a folder,
    // unreadable, too large.
    bool read(std::string const &path, std::string &problem);

private:
    bool map(int fd, std::size_t size);

    simdjson::padded_string m_buffer;
    char const *m_data = "";
    std::size_t m_size = 0;
    void *m_mapping = nullptr;
    std::size_t m_mapped = 0;
};

} // namespace ddtool

#endif
