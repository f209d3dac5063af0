#ifndef DESIGNDESCRIPTION_BENCH_CASESETTINGS_H
#define DESIGNDESCRIPTION_BENCH_CASESETTINGS_H

// Where a case writes, and how long it is timed; the same in the parent and
// in every child.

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

} // namespace bench

#endif
