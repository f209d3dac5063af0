#include "TimeCase.h"

#include "ChildOutput.h"
#include "Clock.h"
#include "Contenders.h"
#include "OneRun.h"
#include "Workload.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

namespace {

// Wall time of the last repetition's iterations, for the parent's budget.
double lastSecondsPerRun = 0;
std::size_t lastDocumentBytes = 0;

void libraryCase(benchmark::State &state, Workload &workload, CaseSettings const &settings)
{
    LibraryDocument document;
    double build = 0, print = 0, file = 0, destroy = 0;
    Clock::time_point const loopStart = Clock::now();
    for (auto _ : state) {
        Clock::time_point const t0 = Clock::now();
        document.build(workload);
        Clock::time_point const t1 = Clock::now();
        bool const printed = document.toJson(settings.printTarget.c_str());
        Clock::time_point const t2 = Clock::now();
        bool const written = document.toJson(settings.fileTarget.c_str());
        Clock::time_point const t3 = Clock::now();
        document.destroy();
        Clock::time_point const t4 = Clock::now();
        if (!printed || !written) {
            state.SkipWithError("toJson returned false");
            break;
        }
        build += seconds(t0, t1);
        print += seconds(t1, t2);
        file += seconds(t2, t3);
        destroy += seconds(t3, t4);
        // End to end: the print to the null device is not part of it.
        state.SetIterationTime(seconds(t0, t1) + seconds(t2, t4));
    }
    if (state.iterations() == 0)
        return;
    lastSecondsPerRun = seconds(loopStart, Clock::now()) / static_cast<double>(state.iterations());
    using benchmark::Counter;
    state.counters["build_ms"] = Counter(build * 1e3, Counter::kAvgIterations);
    state.counters["print_ms"] = Counter(print * 1e3, Counter::kAvgIterations);
    state.counters["file_ms"] = Counter(file * 1e3, Counter::kAvgIterations);
    state.counters["destroy_ms"] = Counter(destroy * 1e3, Counter::kAvgIterations);
    state.counters["in_memory_ms"] = Counter((build + print + destroy) * 1e3, Counter::kAvgIterations);
}

void peerCase(benchmark::State &state, Workload &workload, Contender contender, CaseSettings const &settings)
{
    std::string bytes;
    if (writesOnly(contender))
        rapidjsonWriterDocument(workload, &bytes);
    Clock::time_point const loopStart = Clock::now();
    for (auto _ : state) {
        if (writesOnly(contender)) {
            if (!writeBytes(settings.writeFile.c_str(), bytes, contender == Contender::writeFsync)) {
                state.SkipWithError("write(2) failed");
                break;
            }
        } else {
            benchmark::DoNotOptimize(printDocument(contender, workload));
        }
    }
    if (state.iterations() == 0)
        return;
    lastSecondsPerRun = seconds(loopStart, Clock::now()) / static_cast<double>(state.iterations());
}

// Keeps the median, mean and standard deviation; shows nothing, since the
// parent prints one line per case.
class Collector : public benchmark::BenchmarkReporter {
public:
    CaseResult result;
    // Runs in one repetition (for aggregates Google Benchmark reports the
    // number of repetitions there instead).
    long long iterations = 0;
    double mean = 0;
    double stddev = 0;

    bool ReportContext(Context const &) override { return true; }

    void ReportRuns(std::vector<Run> const &runs) override
    {
        for (Run const &run : runs) {
            if (run.error_occurred) {
                if (!result.measured)
                    result.skipped = run.error_message;
                continue;
            }
            double const ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            if (run.run_type == Run::RT_Iteration)
                iterations = run.iterations;
            bool const single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                mean = ms;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "stddev")
                stddev = ms;
            if (!single && !(run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                continue;
            result.measured = true;
            result.skipped.clear();
            result.milliseconds = ms;
            result.iterations = iterations;
            result.repetitions = static_cast<int>(run.repetitions);
            auto counter = [&](char const *name) {
                auto const c = run.counters.find(name);
                return c == run.counters.end() ? 0.0 : c->second.value;
            };
            result.buildMs = counter("build_ms");
            result.printMs = counter("print_ms");
            result.fileMs = counter("file_ms");
            result.destroyMs = counter("destroy_ms");
            result.inMemoryMs = counter("in_memory_ms");
        }
    }
};

} // namespace

int repetitionsFor(std::size_t count, bool quick)
{
    // Per round: the parent times every case in several rounds.
    if (count >= 1000000)
        return 1;
    if (count >= 100000)
        return 2;
    return quick ? 3 : 5;
}

int timeCase(CaseKey const &key, CaseSettings const &settings, int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    Workload workload(key.shape, key.count);
    workload.firstId = libraryNextId();
    lastDocumentBytes = rapidjsonWriterDocument(workload);

    std::string const name =
        std::string(shapeName(key.shape)) + "/" + std::to_string(key.count) + "/" + contenderName(key.contender);
    benchmark::internal::Benchmark *b = nullptr;
    if (key.contender == Contender::library) {
        b = benchmark::RegisterBenchmark(name.c_str(),
                                         [&](benchmark::State &state) { libraryCase(state, workload, settings); });
        b->UseManualTime();
    } else {
        b = benchmark::RegisterBenchmark(name.c_str(), [&](benchmark::State &state) {
            // The peers print the ids the library would have given.
            workload.firstId = libraryNextId();
            peerCase(state, workload, key.contender, settings);
        });
        b->UseRealTime();
    }
    b->Unit(benchmark::kMillisecond)->Repetitions(repetitionsFor(key.count, settings.quick));
    if (key.count >= 100000)
        b->Iterations(1);
    else
        b->MinTime(settings.quick ? 0.05 : 0.15);

    // The allocator's free lists change the speed of the malloc-based trees
    // from one run to the next: the order in which freed nodes are handed
    // out again decides how scattered the next tree is. The first runs of a
    // fresh process are the fastest, and no long-running host sees them;
    // time after a warm-up. From 100,000 objects on one warm-up run is
    // enough, and it is needed: the first run of a process also pays for
    // the system supplying fresh memory pages, which at a million objects
    // nearly doubles its time, a cost that a long-running host does not pay
    // on every save.
    {
        std::string bytes;
        if (writesOnly(key.contender))
            rapidjsonWriterDocument(workload, &bytes);
        bool const large = key.count >= 100000;
        int const minimumRuns = large ? 1 : 3;
        double const minimumSeconds = large ? 0 : settings.quick ? 0.1 : 0.3;
        Clock::time_point const start = Clock::now();
        for (int runs = 0; runs < minimumRuns || seconds(start, Clock::now()) < minimumSeconds; ++runs)
            runDocument(key.contender, workload, bytes, settings);
    }

    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    CaseResult const &r = collector.result;
    if (!r.measured) {
        std::printf("RESULT skipped %s\n", r.skipped.empty() ? "nothing ran" : r.skipped.c_str());
        return 0;
    }
    std::printf("RESULT ok ms=%.9g mean=%.9g stddev=%.9g build=%.9g print=%.9g file=%.9g destroy=%.9g "
                "inmem=%.9g run_s=%.9g bytes=%zu iterations=%lld repetitions=%d\n",
                r.milliseconds, collector.mean, collector.stddev, r.buildMs, r.printMs, r.fileMs, r.destroyMs,
                r.inMemoryMs, lastSecondsPerRun, lastDocumentBytes, static_cast<long long>(r.iterations),
                r.repetitions);
    return 0;
}

bool parseTimeResult(std::string const &output, CaseResult &result, double &secondsPerRun, std::size_t &documentBytes)
{
    std::string const line = lastLineStarting(output, "RESULT ");
    if (line.empty())
        return false;
    static constexpr char skipped[] = "RESULT skipped ";
    if (line.compare(0, sizeof skipped - 1, skipped) == 0) {
        result.measured = false;
        result.skipped = line.substr(sizeof skipped - 1);
        return true;
    }
    result.measured = true;
    result.milliseconds = field(line, "ms", 0);
    double const mean = field(line, "mean", 0);
    result.cv = mean > 0 ? field(line, "stddev", 0) / mean : 0;
    result.buildMs = field(line, "build", 0);
    result.printMs = field(line, "print", 0);
    result.fileMs = field(line, "file", 0);
    result.destroyMs = field(line, "destroy", 0);
    result.inMemoryMs = field(line, "inmem", 0);
    result.iterations = static_cast<long long>(field(line, "iterations", 0));
    result.repetitions = static_cast<int>(field(line, "repetitions", 0));
    secondsPerRun = field(line, "run_s", 0);
    documentBytes = static_cast<std::size_t>(field(line, "bytes", 0));
    return true;
}

} // namespace bench
