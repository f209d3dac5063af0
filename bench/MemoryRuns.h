#ifndef DESIGNDESCRIPTION_BENCH_MEMORYRUNS_H
#define DESIGNDESCRIPTION_BENCH_MEMORYRUNS_H

// The peak memory of every timed case, each in a child process.

#include "CaseSettings.h"
#include "Options.h"
#include "Results.h"

namespace bench {

// One child per measured case. The children only measure memory, so they
// may run side by side, as many as fit in half the available memory by an
// upper estimate of their peaks (a dozen times the document; the largest
// trees here take about eight to eleven times). write(2) allocates nothing
// and is not measured.
void measureMemory(Results &results, Options const &options, CaseSettings const &settings);

} // namespace bench

#endif
