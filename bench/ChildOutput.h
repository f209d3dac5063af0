#ifndef DESIGNDESCRIPTION_BENCH_CHILDOUTPUT_H
#define DESIGNDESCRIPTION_BENCH_CHILDOUTPUT_H

// Reading back the one line of " name=value" fields that a child prints.

#include <string>

namespace bench {

// The value of " name=" in `line`, or `fallback`.
double field(std::string const &line, char const *name, double fallback);
// The last line of `output` that starts with `prefix`, or "".
std::string lastLineStarting(std::string const &output, char const *prefix);

} // namespace bench

#endif
