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

struct CaseResult {
    bool measured = false;
    // Why the case has no time, when it has none.
    std::string skipped;
    // Median over the repetitions, in milliseconds. For the library this is
    // build + toJson to a regular file + destroy.
    double milliseconds = 0;
    // Medians of the library's phases, in milliseconds.
    double buildMs = 0;
    double printMs = 0;
    double fileMs = 0;
    double destroyMs = 0;
    double inMemoryMs = 0;
    // Spread over the repetitions: standard deviation over mean.
    double cv = 0;
    long long iterations = 0;
    int repetitions = 0;
    // Rounds the case was timed in, and the medians over those rounds of
    // its time over raw cJSON's in the same round (in memory for the
    // library); negative when there is no such ratio.
    int rounds = 0;
    double cjsonRatio = -1;
    double cjsonInMemoryRatio = -1;
    // Peak resident memory of one run in a child process, above the
    // child's resident size before the run; negative when not measured.
    double peakMegabytes = -1;
    // Time of that one run on a fresh heap, in milliseconds; negative when
    // not measured.
    double coldMs = -1;
};

class Results {
public:
    CaseResult &operator[](CaseKey const &key) { return m_cases[key]; }
    CaseResult const *find(CaseKey const &key) const;
    std::map<CaseKey, CaseResult> const &cases() const { return m_cases; }

    void setDocumentBytes(Shape shape, std::size_t count, std::size_t bytes) { m_bytes[{shape, count}] = bytes; }
    std::size_t documentBytes(Shape shape, std::size_t count) const;

private:
    std::map<CaseKey, CaseResult> m_cases;
    std::map<std::pair<Shape, std::size_t>, std::size_t> m_bytes;
};

// The middle value, or the mean of the middle two; 0 for none.
double median(std::vector<double> values);

} // namespace bench

#endif
