#include "Check.h"
#include "Commands.h"
#include "LoaderRules.h"
#include "Report.h"

#include <new>

namespace ddtool {

bool readAndCheck(std::string const &file, Format format, unsigned jobs, Input &bytes, Facts &facts, Findings &findings,
                  std::size_t maxFindings)
{
    std::FILE *const unreadable = format == Format::text ? stderr : stdout;
    std::string problem;
    try {
        if (!bytes.read(file, problem, jobs, Input::Dash::standardInput)) {
            reportUnreadable(unreadable, format, file, problem);
            return false;
        }
        findings = checkDocument(bytes, facts, jobs, maxFindings);
    } catch (std::bad_alloc const &) {
        reportUnreadable(unreadable, format, file, "not enough memory to read it");
        return false;
    }
    return true;
}

bool loadChecked(std::string const &file, Input &bytes, Facts &facts, int &status)
{
    facts.keepModel = true;
    Findings findings;
    if (!readAndCheck(file, Format::text, 1, bytes, facts, findings)) {
        status = 2;
        return false;
    }
    // A document another tool reformatted is drawn from its content.
    if (findings.layoutOnly()) {
        std::fprintf(stderr,
                     "%s: reformatted (its whitespace or escapes are not the library's); drawn from its content\n",
                     shownLine(file).c_str());
    } else if (findings.errors() != 0) {
        std::fprintf(stderr, "%s: %zu error%s; `designdescription check %s` tells where\n", shownLine(file).c_str(),
                     findings.errors(), findings.errors() == 1 ? "" : "s", shownLine(file).c_str());
        status = 1;
        return false;
    }
    status = 0;
    return true;
}

} // namespace ddtool
