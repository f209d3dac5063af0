#ifndef DESIGNDESCRIPTION_BENCH_TIMECASE_H
#define DESIGNDESCRIPTION_BENCH_TIMECASE_H

// The child that times one case with Google Benchmark, and the parent's
// reading of what it printed.

#include "CaseKey.h"
#include "CaseSettings.h"
#include "Results.h"

#include <cstddef>
#include <string>

namespace bench {

int repetitionsFor(std::size_t count, bool quick);

// What the child printed.
struct TimedCase {
    bool measured = false;
    // Why nothing was measured, when nothing was.
    std::string skipped;
    RoundResult round;
    // Wall time of one iteration of the last repetition, whatever the case
    // measures, for the parent's budget.
    double secondsPerRun = 0;
    std::size_t documentBytes = 0;
};

// Times the first full-size document of the process, then, after a few
// more, the repetitions of a later one; `argc`/`argv` carry Google
// Benchmark's flags. Prints "RESULT ..." last.
int timeCase(CaseKey const &key, CaseSettings const &settings, int argc, char **argv);
// Reads the RESULT line back; false when there is none.
bool parseTimeResult(std::string const &output, TimedCase &result);

} // namespace bench

#endif
