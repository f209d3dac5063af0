#ifndef DESIGNDESCRIPTION_SRC_LOADER_JSONPOINTER_H
#define DESIGNDESCRIPTION_SRC_LOADER_JSONPOINTER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// The four hex digits at `at` of `text`, as `value`; false where they are
// not there.
bool hex4(std::string_view text, std::size_t at, std::uint32_t &value);

// The text of a JSON string as it stands between its quotes, escapes
// decoded; an escape that does not decode stays as it is.
std::string unescapeJson(std::string_view raw);

// Where a reader stands in the document, as member names and array
// indexes, turned into an RFC 6901 JSON Pointer only when a finding needs
// one. A name is kept as its raw JSON text, which points into the document.
class JsonPath {
public:
    void pushMember(std::string_view rawName) { m_steps.push_back({rawName, 0, false}); }
    void pushIndex(std::uint64_t index) { m_steps.push_back({{}, index, true}); }
    void setIndex(std::uint64_t index) { m_steps.back().index = index; }
    void pop() { m_steps.pop_back(); }
    std::size_t depth() const { return m_steps.size(); }

    std::string pointer() const;
    // The pointer of a member of the place where the path stands.
    std::string pointerTo(std::string_view rawName) const;

private:
    struct Step {
        std::string_view rawName;
        std::uint64_t index;
        bool isIndex;
    };
    std::vector<Step> m_steps;
};

} // namespace velmarin::quillmesh::designdescription::loader

#endif
