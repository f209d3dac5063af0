#include "Check.h"
#include "Commands.h"
#include "InputFile.h"
#include "Report.h"

#include <new>

namespace ddtool {

bool loadChecked(std::string const &file, Input &bytes, Facts &facts, int &status)
{
    std::string problem;
    if (!bytes.read(file, problem)) {
        std::fprintf(stderr, "%s: cannot be read: %s\n", shownLine(file).c_str(), problem.c_str());
        status = 2;
        return false;
    }
    facts.keepModel = true;
    Findings findings;
    try {
        findings = checkDocument(bytes.view(), facts);
    } catch (std::bad_alloc const &) {
        std::fprintf(stderr, "%s: cannot be read: not enough memory to read it\n", shownLine(file).c_str());
        status = 2;
        return false;
    }
    if (findings.errors() != 0) {
        std::fprintf(stderr, "%s: %zu error%s; `designdescription check %s` tells where\n", shownLine(file).c_str(),
                     findings.errors(), findings.errors() == 1 ? "" : "s", shownLine(file).c_str());
        status = 1;
        return false;
    }
    status = 0;
    return true;
}

} // namespace ddtool
