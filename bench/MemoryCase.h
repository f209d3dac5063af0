#ifndef DESIGNDESCRIPTION_BENCH_MEMORYCASE_H
#define DESIGNDESCRIPTION_BENCH_MEMORYCASE_H

// The child that runs one case once and measures its peak memory.

#include "CaseKey.h"
#include "CaseSettings.h"

#include <string>

namespace bench {

// Runs the case once after a small warm-up and prints "memory base_kb=...
// hwm_kb=...". Also the entry point for profilers.
int runCaseOnce(CaseKey const &key, CaseSettings const &settings);
// Megabytes above the baseline from that line; false when there is none.
bool parseOnceResult(std::string const &output, double &peakMegabytes);

} // namespace bench

#endif
