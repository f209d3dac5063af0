#ifndef DESIGNDESCRIPTION_BENCH_CLOCK_H
#define DESIGNDESCRIPTION_BENCH_CLOCK_H

// The wall clock that every timing in the benchmark reads.

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace bench

#endif
