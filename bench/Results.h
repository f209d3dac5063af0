#ifndef DESIGNDESCRIPTION_BENCH_RESULTS_H
#define DESIGNDESCRIPTION_BENCH_RESULTS_H

// What one run of the benchmark measured.

#include "CaseKey.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The times of one document, in milliseconds.
struct Times {
    // Peers: build, print, free. The library: build, toJson to a regular
    // file, destroy.
    double endToEnd = 0;
    // The library: build, toJson to the print target, destroy. Peers: the
    // same as endToEnd, since they print to memory.
    double inMemory = 0;
    // The library's phases; 0 for the peers.
    double build = 0;
    double print = 0;
    double file = 0;
    double destroy = 0;
};

// What one round's child process measured.
struct RoundResult {
    // The first full-size document of the process, after a 10-object
    // warm-up: the allocator hands out fresh memory and the kernel supplies
    // every page.
    Times fresh;
    // A later document, after a few of the same case were built, written
    // and freed: the median over the repetitions (each the mean of its
    // runs), as a host that saves again and again sees it.
    Times repeated;
    // Spread of the repetitions: standard deviation over mean.
    double cv = 0;
    long long iterations = 0;
    int repetitions = 0;
};

// Which document of a round, and which of its times.
using Which = Times RoundResult::*;
using What = double Times::*;

struct CaseResult {
    bool measured = false;
    // Why the case has no time, when it has none.
    std::string skipped;
    // One entry per round, in the order of the rounds.
    std::vector<RoundResult> rounds;
    // Peak resident memory of one run in a child process, above the
    // child's resident size before the run; negative when not measured.
    double peakMegabytes = -1;

    // The median over the rounds.
    double median(Which which, What what) const;
    double medianCv() const;
};

class Results {
public:
    CaseResult &operator[](CaseKey const &key) { return m_cases[key]; }
    CaseResult const *find(CaseKey const &key) const;
    std::map<CaseKey, CaseResult> const &cases() const { return m_cases; }

    void setDocumentBytes(Shape shape, std::size_t count, std::size_t bytes) { m_bytes[{shape, count}] = bytes; }
    std::size_t documentBytes(Shape shape, std::size_t count) const;

    // The median over the rounds of `key`'s time over `reference`'s in the
    // same round; negative when either was not measured in every round.
    double ratio(CaseKey const &key, CaseKey const &reference, Which which, What what) const;

private:
    std::map<CaseKey, CaseResult> m_cases;
    std::map<std::pair<Shape, std::size_t>, std::size_t> m_bytes;
};

// The middle value, or the mean of the middle two; 0 for none.
double median(std::vector<double> values);

} // namespace bench

#endif
