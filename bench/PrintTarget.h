#ifndef DESIGNDESCRIPTION_BENCH_PRINTTARGET_H
#define DESIGNDESCRIPTION_BENCH_PRINTTARGET_H

// Where the library prints when storage is not to be measured.

#include "CaseSettings.h"

#include <string>

namespace bench {

struct PrintTarget {
    std::string path;
    // What it is, for the tables.
    std::string label;
    // The folder made for it on tmpfs, when it is not the null device.
    std::string tmpfsDir;
};

// The null device when the library writes to it directly (probed on a
// device node of our own in `outDir`, so that a library that renamed a new
// file over the path would replace only that node); else a file on tmpfs;
// else a second regular file in `outDir`.
PrintTarget choosePrintTarget(std::string const &outDir);

// Removes the files of `settings` and the folder made for the print target.
void removeTargets(CaseSettings const &settings, PrintTarget const &target);

} // namespace bench

#endif
