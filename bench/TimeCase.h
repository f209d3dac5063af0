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

// Times the case; `argc`/`argv` carry Google Benchmark's flags. Prints
// "RESULT ..." last.
int timeCase(CaseKey const &key, CaseSettings const &settings, int argc, char **argv);
// Reads the RESULT line back; false when there is none. `secondsPerRun` is
// the wall time of one iteration, whatever the case measures.
bool parseTimeResult(std::string const &output, CaseResult &result, double &secondsPerRun, std::size_t &documentBytes);

} // namespace bench

#endif
