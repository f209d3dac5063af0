/*
 * Reads the clock and converts it to local calendar time with the platform's own calls, then
 * formats it as text.
 */
#include "CreationDate.h"

#include "../document/DocumentNames.h"

#include <ctime>

namespace velmarin::quillmesh::designdescription::detail {

std::string creationDate()
{
    std::tm local{};
#if defined(_WIN32)
    __time64_t const now = _time64(nullptr);
    std::tm const *const converted = _localtime64(&now);
    if (now == -1 || converted == nullptr)
        return std::string();
    // The result of _localtime64 points to a buffer that later calls reuse, so it is copied out at
    // once.
    local = *converted;
#else
    std::time_t const now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
        return std::string();
#endif
    char buffer[100];
    std::size_t const length = std::strftime(buffer, sizeof buffer, document::defaults::creationDateFormat, &local);
    return std::string(buffer, length);
}

} // namespace velmarin::quillmesh::designdescription::detail
