#ifndef DESIGNDESCRIPTION_BENCH_TIMEDROUNDS_H
#define DESIGNDESCRIPTION_BENCH_TIMEDROUNDS_H

// Times every case in child processes, over rounds.

#include "CaseSettings.h"
#include "Options.h"
#include "Results.h"

namespace bench {

// The machine's speed drifts by tens of percent over seconds (other guests
// on the host, frequency), far more than the differences measured here. So
// the contenders of one shape and size take turns: each round times every
// one of them once, each in a child process of its own, in a rotated
// order. A case the budget rules out, or whose child fails, is marked
// skipped with the reason.
void timeAll(Results &results, Options const &options, CaseSettings const &settings);

} // namespace bench

#endif
