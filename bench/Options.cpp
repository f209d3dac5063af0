/*
 * Parses the command line into Options and derives from it the sizes to run and the arguments of
 * child processes. parseOptions reads the environment first, so that a flag can override it, and
 * compacts argv in place while it walks it. The quick mode's size limit is settled last, once it
 * is known whether a size was given explicitly.
 */
#include "Options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace bench {

namespace {

constexpr std::size_t allSizes[] = {1000, 10000, 100000, 1000000};

// Tests for the prefix and puts what follows it into rest: "--rounds=5" with "--rounds=" leaves
// "5". rest is untouched when the prefix does not match.
bool startsWith(std::string const &text, char const *prefix, std::string &rest)
{
    std::size_t const length = std::strlen(prefix);
    if (text.compare(0, length, prefix) != 0)
        return false;
    rest = text.substr(length);
    return true;
}

} // namespace

bool parseOptions(int &argc, char **argv, Options &options)
{
    char const *const envSize = std::getenv("DESIGNDESCRIPTION_BENCH_MAX_SIZE");
    // An empty variable counts as not set.
    bool sizeGiven = envSize != nullptr && *envSize != '\0';
    if (sizeGiven)
        options.maxSize = std::strtoull(envSize, nullptr, 10);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        std::string value;
        if (startsWith(arg, "--max-size=", value)) {
            char *end = nullptr;
            options.maxSize = std::strtoull(value.c_str(), &end, 10);
            // Rejects an empty value as well as trailing characters, such as "10k".
            if (end == value.c_str() || *end != '\0') {
                std::cerr << "bad --max-size: " << value << "\n";
                return false;
            }
            sizeGiven = true;
        } else if (arg == "--quick") {
            options.quick = true;
        } else if (startsWith(arg, "--out-dir=", value)) {
            options.outDir = value;
        } else if (startsWith(arg, "--table=", value)) {
            options.table = value;
        } else if (startsWith(arg, "--budget=", value)) {
            options.budget = std::strtod(value.c_str(), nullptr);
        } else if (startsWith(arg, "--rounds=", value)) {
            // atoi gives 0 for text without a number, which is raised to one round.
            options.rounds = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--no-memory") {
            options.memory = false;
        } else if (startsWith(arg, "--benchmark_filter=", value)) {
            // Has its own branch ahead of the general --benchmark_ test below, so the filter is
            // not added to benchmarkFlags.
            options.filter = value;
        } else if (startsWith(arg, "--time-case=", value)) {
            options.timeCase = value;
        } else if (startsWith(arg, "--run-once=", value)) {
            options.runOnce = value;
        } else if (startsWith(arg, "--print-target=", value)) {
            options.printTarget = value;
        } else {
            if (arg.compare(0, 12, "--benchmark_") != 0) {
                std::cerr << "unknown flag: " << arg << "\n";
                return false;
            }
            options.benchmarkFlags.push_back(arg);
            // kept never exceeds i, so no unread argument is overwritten. From "prog --quick
            // --benchmark_x", argv becomes "prog --benchmark_x" and argc 2.
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    // Decided after the loop, so that --quick and --max-size work in either order.
    if (options.quick && !sizeGiven)
        options.maxSize = 10000;
    return true;
}

std::vector<std::size_t> chosenSizes(Options const &options)
{
    std::vector<std::size_t> chosen;
    for (std::size_t const n : allSizes) {
        if (n <= options.maxSize)
            chosen.push_back(n);
    }
    // A limit below 1000 still yields the smallest size, so the list is never empty.
    if (chosen.empty())
        chosen.push_back(allSizes[0]);
    return chosen;
}

std::vector<std::string> childArguments(Options const &options, std::string const &printTarget, std::string const &mode)
{
    std::vector<std::string> args = {mode, "--out-dir=" + options.outDir, "--print-target=" + printTarget};
    if (options.quick)
        args.push_back("--quick");
    return args;
}

} // namespace bench
