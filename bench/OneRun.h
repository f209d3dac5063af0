#ifndef DESIGNDESCRIPTION_BENCH_ONERUN_H
#define DESIGNDESCRIPTION_BENCH_ONERUN_H

// One document of a case, made the way its contender makes it, outside any
// timing loop: the warm-up runs and the peak-memory run.

#include "CaseSettings.h"
#include "Contenders.h"
#include "Workload.h"

#include <string>

namespace bench {

// True for the contenders that only write finished bytes.
bool writesOnly(Contender contender);

// Builds, prints (or writes `bytes`) and frees one document; for the peers
// with the ids the library would give next. False when it failed.
bool runDocument(Contender contender, Workload &workload, std::string const &bytes, CaseSettings const &settings);

} // namespace bench

#endif
