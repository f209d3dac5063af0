#ifndef DESIGNDESCRIPTION_BENCH_OPTIONS_H
#define DESIGNDESCRIPTION_BENCH_OPTIONS_H

// The benchmark's command line.
//
//   --max-size=N      largest object count (also DESIGNDESCRIPTION_BENCH_MAX_SIZE)
//   --quick           up to 10,000 objects, fewer repetitions
//   --out-dir=DIR     where the library's and write(2)'s files go (regular disk)
//   --table=FILE      also write the markdown tables to FILE
//   --budget=SECONDS  skip a case whose predicted time per run exceeds this
//   --rounds=N        times each case in N child processes, taking turns
//                     with the other contenders of its shape and size (3)
//   --no-memory       skip the peak-memory children
//   --benchmark_filter=REGEX
//                     time only the cases whose name (shape/N/contender) matches
//   --run-once=CONTENDER,SHAPE,N
//                     run one case once and print its time and memory (for
//                     profilers); CONTENDER is one of contenderName()'s names
// Other --benchmark_* flags are handed to Google Benchmark in each child.
// The parent starts its children with --time-case=CONTENDER,SHAPE,N or
// --run-once=..., and --print-target=PATH.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct Options {
    std::size_t maxSize = 1000000;
    bool quick = false;
    std::string outDir = ".";
    std::string table;
    double budget = 30;
    int rounds = 3;
    bool memory = true;
    std::string filter;
    // Child modes.
    std::string timeCase;
    std::string runOnce;
    std::string printTarget;
    // Flags for Google Benchmark, passed on to the children.
    std::vector<std::string> benchmarkFlags;
};

// Takes this program's flags out of argv and leaves the rest for Google
// Benchmark. False on a malformed flag.
bool parseOptions(int &argc, char **argv, Options &options);

// The object counts up to --max-size, at least the smallest.
std::vector<std::size_t> chosenSizes(Options const &options);

// The flags of a child that runs in `mode` (--time-case=... or
// --run-once=...) with the parent's folders and print target.
std::vector<std::string> childArguments(Options const &options, std::string const &printTarget,
                                        std::string const &mode);

} // namespace bench

#endif
