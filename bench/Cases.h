#ifndef DESIGNDESCRIPTION_BENCH_CASES_H
#define DESIGNDESCRIPTION_BENCH_CASES_H

// The two things a child process does: time one case with Google Benchmark,
// or run it once and measure its memory. Each prints one line that the
// parent reads back.

#include "Results.h"

#include <string>

namespace bench {

struct CaseSettings {
    bool quick = false;
    // Regular file on disk for the library's toJson.
    std::string fileTarget;
    // The library's toJson without storage: the null device or tmpfs.
    std::string printTarget;
    // Regular file for write(2).
    std::string writeFile;
};

int repetitionsFor(std::size_t count, bool quick);

// Times the case; `argc`/`argv` carry Google Benchmark's flags. Prints
// "RESULT ..." last.
int timeCase(CaseKey const &key, CaseSettings const &settings, int argc, char **argv);
// Reads the RESULT line back; false when there is none. `secondsPerRun` is
// the wall time of one iteration, whatever the case measures.
bool parseTimeResult(std::string const &output, CaseResult &result, double &secondsPerRun, std::size_t &documentBytes);

// Runs the case once after a small warm-up and prints "memory base_kb=...
// hwm_kb=...". Also the entry point for profilers.
int runCaseOnce(CaseKey const &key, CaseSettings const &settings);
// Megabytes above the baseline, and the time of the run, from that line;
// false when there is none.
bool parseOnceResult(std::string const &output, double &peakMegabytes, double &milliseconds);

} // namespace bench

#endif
