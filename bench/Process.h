#ifndef DESIGNDESCRIPTION_BENCH_PROCESS_H
#define DESIGNDESCRIPTION_BENCH_PROCESS_H

// Runs this program again in a fresh process: each case gets a heap of its
// own, so no contender inherits the free lists another one left behind.

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct ChildResult {
    // True when the child ran and exited with status 0.
    bool succeeded = false;
    // Its standard output; standard error is the parent's.
    std::string output;
};

// Starts /proc/self/exe with `args` (argv[1] onwards) and waits for it;
// `onLine`, when given, sees each line of its output as it comes.
ChildResult runSelf(std::vector<std::string> const &args, std::function<void(std::string const &)> const &onLine = {});

} // namespace bench

#endif
