/*
 * Turns a benchmark case into its comma and slash spellings, and reads the comma form back.
 */
#include "CaseKey.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace bench {

bool parseCase(std::string const &text, CaseKey &key)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    if (parts.size() != 3 || !parseContender(parts[0], key.contender) || !parseShape(parts[1], key.shape))
        return false;
    // The whole third part must be a number above zero: "100" passes, while "10x" stops at the x
    // and "0" is refused. On false, key may already be partly overwritten.
    char *end = nullptr;
    key.count = std::strtoull(parts[2].c_str(), &end, 10);
    return end != parts[2].c_str() && *end == '\0' && key.count > 0;
}

std::string caseArgument(CaseKey const &key)
{
    return std::string(contenderName(key.contender)) + "," + shapeName(key.shape) + "," + std::to_string(key.count);
}

std::string caseName(CaseKey const &key)
{
    return std::string(shapeName(key.shape)) + "/" + std::to_string(key.count) + "/" + contenderName(key.contender);
}

} // namespace bench
