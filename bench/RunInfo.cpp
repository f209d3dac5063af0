/*
 * Builds the sentences that describe a run: machine and compiler, library versions, repetition
 * counts. Processor, date and thread count are read at the call, while compiler version and flags
 * are fixed at build time. The repetition counts come from repetitionsFor, which timeCase also
 * uses, so text and measurement agree.
 */
#include "RunInfo.h"

#include "Contenders.h"
#include "TimeCase.h"

#include <cjson/cJSON.h>
#include <nlohmann/json.hpp>
#include <rapidjson/rapidjson.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

std::string describeMachine()
{
    // Stays when the file can't be opened or has no model line.
    std::string cpu = "unknown CPU";
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.compare(0, 10, "model name") == 0) {
            std::size_t const colon = line.find(':');
            if (colon != std::string::npos)
                cpu = line.substr(colon + 2);
            // The first processor's entry stands for the whole machine.
            break;
        }
    }
    char date[32];
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    std::ostringstream line;
    line << "Run " << date << " on " << cpu << ", " << std::thread::hardware_concurrency()
         << " hardware threads (one case at a time, each in a fresh process, single-threaded); built with g++ "
         << __VERSION__ << " (" << DESIGNDESCRIPTION_BENCH_FLAGS << ").";
    return line.str();
}

std::string describeVersions()
{
    std::ostringstream line;
    // cJSON reports its version through a call, nlohmann/json and RapidJSON through macros of the
    // headers compiled in. A null yyjsonVersion means that peer was not built.
    line << "DesignDescription " << DESIGNDESCRIPTION_BENCH_LIBRARY_VERSION << " (shared library), cJSON "
         << cJSON_Version() << ", nlohmann/json " << NLOHMANN_JSON_VERSION_MAJOR << "." << NLOHMANN_JSON_VERSION_MINOR
         << "." << NLOHMANN_JSON_VERSION_PATCH << ", RapidJSON " << RAPIDJSON_VERSION_STRING
#if defined(RAPIDJSON_SSE2)
         << " (SSE2)"
#endif
         << ", yyjson " << (yyjsonVersion() != nullptr ? yyjsonVersion() : "(not built)")
         << (yyjsonVersion() != nullptr ? " (yyjson.c as C, -O2)" : "") << ", Boost.JSON " << boostJsonVersion() << ".";
    return line.str();
}

std::string describeRepetitions(std::vector<std::size_t> const &chosen, bool quick)
{
    std::string text;
    for (std::size_t const n : chosen) {
        if (!text.empty())
            text += ", ";
        // Sizes 1000 and 100000 without quick give "5 at 1000, 2 at 100000".
        text += std::to_string(repetitionsFor(n, quick)) + " at " + std::to_string(n);
    }
    // These figures repeat timeCase's MinTime values and its 100,000 threshold as plain text, so a
    // change there must be made here too.
    text += quick ? "; below 100,000 objects a repetition runs for at least 0.05 s and averages its runs"
                  : "; below 100,000 objects a repetition runs for at least 0.15 s and averages its runs";
    text += ", from 100,000 on a repetition is one run; warm-up runs before the first repetition";
    return text;
}

} // namespace bench
