#ifndef DESIGNDESCRIPTION_TOOLS_FINDINGS_H
#define DESIGNDESCRIPTION_TOOLS_FINDINGS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ddtool {

enum class Severity {
    error, // the file departs from what the library writes
    note,  // allowed, but worth knowing
};

// One way a file departs, named by its place.
struct Finding {
    Severity severity = Severity::error;
    std::uint64_t offset = 0; // the byte where it stands
    std::string pointer;      // RFC 6901 JSON Pointer; empty for the whole document
    std::string reason;
    // Filled in by placeLines: 1-based, the column counted in bytes.
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

class Findings {
public:
    void add(Severity severity, std::uint64_t offset, std::string pointer, std::string reason);
    // Drops what stands at or after the offset: the bytes there are not JSON,
    // so what was read of them means nothing.
    void dropFrom(std::uint64_t offset);
    // In the order of the file, and with line and column.
    void finish(char const *bytes, std::size_t size);

    std::vector<Finding> const &all() const { return m_findings; }
    std::size_t errors() const;
    std::size_t notes() const;

private:
    std::vector<Finding> m_findings;
};

} // namespace ddtool

#endif
