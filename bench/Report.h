#ifndef DESIGNDESCRIPTION_BENCH_REPORT_H
#define DESIGNDESCRIPTION_BENCH_REPORT_H

// The markdown tables made from a run's results.

#include "Results.h"
#include "RunInfo.h"

#include <ostream>

namespace bench {

void writeReport(std::ostream &out, Results const &results, RunInfo const &info);

} // namespace bench

#endif
