/*
 * Finds a child's result line in its output and reads single numbers from it.
 */
#include "ChildOutput.h"

#include <cstdlib>
#include <cstring>

namespace bench {

double field(std::string const &line, char const *name, double fallback)
{
    // The leading space makes the name match whole: asking for "kb" does not hit " base_kb=512".
    std::string const key = std::string(" ") + name + "=";
    std::size_t const at = line.find(key);
    if (at == std::string::npos)
        return fallback;
    return std::strtod(line.c_str() + at + key.size(), nullptr);
}

std::string lastLineStarting(std::string const &output, char const *prefix)
{
    std::string found;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        // A later match replaces an earlier one, and a last line without a newline counts too.
        if (output.compare(start, std::strlen(prefix), prefix) == 0)
            found = output.substr(start, end - start);
        start = end + 1;
    }
    return found;
}

} // namespace bench
