#ifndef DESIGNDESCRIPTION_BENCH_BYTECHECK_H
#define DESIGNDESCRIPTION_BENCH_BYTECHECK_H

// That every contender produces the library's bytes, before anything is
// timed.

#include "CaseSettings.h"
#include "Workload.h"

#include <cstddef>
#include <string>

namespace bench {

// Writes the library's file for `shape` at `count` objects (a copy stays in
// `outDir` as check-SHAPE.json), and compares every other contender's
// bytes with it, made with the ids and the creation date that the library's
// run had; when `printOnTmpfs`, also the library's print target. Prints
// the first difference of each contender that differs; true when none
// does.
bool checkShape(Shape shape, std::size_t count, CaseSettings const &settings, std::string const &outDir,
                bool printOnTmpfs);

} // namespace bench

#endif
