#ifndef DESIGNDESCRIPTION_BENCH_CASEKEY_H
#define DESIGNDESCRIPTION_BENCH_CASEKEY_H

// One case of the benchmark, a (shape, size, contender), and how it is
// written on a child's command line and in the progress lines.

#include "Contenders.h"
#include "Workload.h"

#include <cstddef>
#include <string>
#include <tuple>

namespace bench {

struct CaseKey {
    Shape shape;
    std::size_t count;
    Contender contender;

    bool operator<(CaseKey const &other) const
    {
        return std::tie(shape, count, contender) < std::tie(other.shape, other.count, other.contender);
    }
};

// "CONTENDER,SHAPE,N", as the children take it; false when malformed.
bool parseCase(std::string const &text, CaseKey &key);
std::string caseArgument(CaseKey const &key);
// "SHAPE/N/CONTENDER", as --benchmark_filter matches it.
std::string caseName(CaseKey const &key);

} // namespace bench

#endif
