// Measures the library against other ways of producing the same document:
// raw cJSON, nlohmann::ordered_json, a RapidJSON DOM, RapidJSON's streaming
// Writer, yyjson's mutable document (when its sources are in the peers
// folder), Boost.JSON, and one write(2) of the finished bytes.
//
// The parent checks first that every contender produces the library's
// bytes (ByteCheck), then times each case (shape, size, contender) in child
// processes over rounds (TimedRounds, TimeCase), then measures the peak
// memory of each case in another child (MemoryRuns, MemoryCase), and
// prints markdown tables (Report). The flags are in Options.h.

#include "ByteCheck.h"
#include "CaseSettings.h"
#include "MemoryCase.h"
#include "MemoryRuns.h"
#include "Options.h"
#include "PrintTarget.h"
#include "Report.h"
#include "Results.h"
#include "RunInfo.h"
#include "TimeCase.h"
#include "TimedRounds.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace bench {

namespace {

namespace fs = std::filesystem;

// A child: one case, timed or run once.
int runChild(Options const &options, CaseSettings settings, int argc, char **argv)
{
    CaseKey key{};
    if (!parseCase(options.timeCase.empty() ? options.runOnce : options.timeCase, key)) {
        std::cerr << "a case is CONTENDER,SHAPE,N\n";
        return 2;
    }
    if (settings.printTarget.empty())
        settings.printTarget = "/dev/null";
    if (!options.timeCase.empty())
        return timeCase(key, settings, argc, argv);
    return runCaseOnce(key, settings);
}

} // namespace

int run(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;
    std::error_code error;
    fs::create_directories(options.outDir, error);
    CaseSettings settings;
    settings.quick = options.quick;
    settings.fileTarget = options.outDir + "/library.json";
    settings.writeFile = options.outDir + "/write.json";
    settings.printTarget = options.printTarget;

    if (!options.timeCase.empty() || !options.runOnce.empty())
        return runChild(options, settings, argc, argv);

    PrintTarget const target = choosePrintTarget(options.outDir);
    settings.printTarget = target.path;
    std::cout << "print target: " << target.label << " (" << target.path << ")\n"
              << "file target: " << settings.fileTarget << "\n";
    for (Contender const c : allContenders) {
        if (std::string const missing = contenderMissing(c); !missing.empty())
            std::cout << contenderLabel(c) << ": " << missing << "\n";
    }
    std::vector<std::size_t> const sizes = chosenSizes(options);
    bool checked = true;
    for (Shape const shape : allShapes)
        checked = checkShape(shape, sizes.front(), settings, options.outDir, !target.tmpfsDir.empty()) && checked;
    if (!checked) {
        removeTargets(settings, target);
        std::cerr << "the contenders do not produce the library's bytes; nothing was timed\n";
        return 1;
    }

    Results results;
    timeAll(results, options, settings);
    if (options.memory)
        measureMemory(results, options, settings);
    removeTargets(settings, target);

    RunInfo info;
    info.sizes = sizes;
    info.repetitions = describeRepetitions(info.sizes, options.quick);
    info.rounds = options.rounds;
    info.printTarget = target.label;
    info.fileTarget = "a regular file in " + fs::absolute(options.outDir).lexically_normal().string();
    info.machine = describeMachine();
    info.versions = describeVersions();
    info.memoryMethod = options.memory
        ? "peak resident memory of one run of the case in a fresh child process: VmHWM after the run minus VmRSS "
          "just before it (high-water mark reset through /proc/self/clear_refs), after the input was made and a "
          "10-object warm-up run was done, so code pages and the input do not count; resolution about 0.25 MB. "
          "For DesignDescription the run is build, toJson to the file, destroy; write(2) allocates nothing and "
          "is not measured."
        : "not measured (--no-memory).";

    std::ostringstream table;
    writeReport(table, results, info);
    std::cout << "\n" << table.str() << std::flush;
    if (!options.table.empty()) {
        std::ofstream out(options.table, std::ios::binary);
        out << table.str();
        if (!out) {
            std::cerr << "could not write " << options.table << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace bench

int main(int argc, char **argv)
{
    return bench::run(argc, argv);
}
