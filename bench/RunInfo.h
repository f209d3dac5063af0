#ifndef DESIGNDESCRIPTION_BENCH_RUNINFO_H
#define DESIGNDESCRIPTION_BENCH_RUNINFO_H

// What the tables say about the run: machine, versions, method.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct RunInfo {
    std::vector<std::size_t> sizes;
    std::string repetitions;
    int rounds = 0;
    std::string printTarget;
    std::string fileTarget;
    std::string machine;
    std::string versions;
    std::string memoryMethod;
};

// The processor, the date and the compiler with its flags.
std::string describeMachine();
// The library's and every peer's version.
std::string describeVersions();
// How many repetitions each size gets.
std::string describeRepetitions(std::vector<std::size_t> const &chosen, bool quick);

} // namespace bench

#endif
