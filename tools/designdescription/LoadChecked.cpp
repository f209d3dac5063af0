#include "Check.h"
#include "Commands.h"
#include "InputFile.h"
#include "Report.h"

#include <new>

#include <unistd.h>

namespace ddtool {

bool loadChecked(std::string const &file, Input &bytes, CutShortGuard &guard, Facts &facts, int &status)
{
    std::string problem;
    if (!bytes.read(file, problem)) {
        reportUnreadable(stderr, Format::text, file, problem);
        status = 2;
        return false;
    }
    guard.watch(bytes, STDERR_FILENO, unreadableLine(Format::text, file, cutShortProblem));
    facts.keepModel = true;
    Findings findings;
    try {
        findings = checkDocument(bytes.view(), facts);
    } catch (std::bad_alloc const &) {
        reportUnreadable(stderr, Format::text, file, "not enough memory to read it");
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
