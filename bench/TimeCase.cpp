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

// Build, print to the print target, toJson to the file and destroy, each
// phase timed; false when a toJson failed.
bool timeLibraryDocument(LibraryDocument &document, Workload const &workload, CaseSettings const &settings,
                         Times &times)
{
    Clock::time_point const t0 = Clock::now();
    document.build(workload);
    Clock::time_point const t1 = Clock::now();
    bool const printed = document.toJson(settings.printTarget.c_str());
    Clock::time_point const t2 = Clock::now();
    bool const written = document.toJson(settings.fileTarget.c_str());
    Clock::time_point const t3 = Clock::now();
    document.destroy();
    Clock::time_point const t4 = Clock::now();
    times.build = seconds(t0, t1) * 1e3;
    times.print = seconds(t1, t2) * 1e3;
    times.file = seconds(t2, t3) * 1e3;
    times.destroy = seconds(t3, t4) * 1e3;
    // End to end: the print to the null device is not part of it.
    times.endToEnd = times.build + times.file + times.destroy;
    times.inMemory = times.build + times.print + times.destroy;
    return printed && written;
}

void libraryCase(benchmark::State &state, Workload &workload, Contender contender, CaseSettings const &settings)
{
    LibraryDocument document(contender);
    Times sum;
    Clock::time_point const loopStart = Clock::now();
    for (auto _ : state) {
        Times times;
        if (!timeLibraryDocument(document, workload, settings, times)) {
            state.SkipWithError("toJson returned false");
            break;
        }
        sum.build += times.build;
        sum.print += times.print;
        sum.file += times.file;
        sum.destroy += times.destroy;
        sum.inMemory += times.inMemory;
        state.SetIterationTime(times.endToEnd / 1e3);
    }
    if (state.iterations() == 0)
        return;
    lastSecondsPerRun = seconds(loopStart, Clock::now()) / static_cast<double>(state.iterations());
    using benchmark::Counter;
    state.counters["build_ms"] = Counter(sum.build, Counter::kAvgIterations);
    state.counters["print_ms"] = Counter(sum.print, Counter::kAvgIterations);
    state.counters["file_ms"] = Counter(sum.file, Counter::kAvgIterations);
    state.counters["destroy_ms"] = Counter(sum.destroy, Counter::kAvgIterations);
    state.counters["in_memory_ms"] = Counter(sum.inMemory, Counter::kAvgIterations);
}

// The first full-size document of the process; false when it failed.
bool timeFreshDocument(Contender contender, Workload &workload, std::string const &bytes, CaseSettings const &settings,
                       Times &times)
{
    if (isLibrary(contender)) {
        LibraryDocument document(contender);
        return timeLibraryDocument(document, workload, settings, times);
    }
    Clock::time_point const start = Clock::now();
    bool const ok = runDocument(contender, workload, bytes, settings);
    times.endToEnd = times.inMemory = seconds(start, Clock::now()) * 1e3;
    return ok;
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
    TimedCase result;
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
            Times &t = result.round.repeated;
            t.endToEnd = ms;
            result.round.iterations = iterations;
            result.round.repetitions = static_cast<int>(run.repetitions);
            auto counter = [&](char const *name) {
                auto const c = run.counters.find(name);
                return c == run.counters.end() ? 0.0 : c->second.value;
            };
            t.build = counter("build_ms");
            t.print = counter("print_ms");
            t.file = counter("file_ms");
            t.destroy = counter("destroy_ms");
            t.inMemory = run.counters.count("in_memory_ms") != 0 ? counter("in_memory_ms") : ms;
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

    std::string const name =
        std::string(shapeName(key.shape)) + "/" + std::to_string(key.count) + "/" + contenderName(key.contender);
    benchmark::internal::Benchmark *b = nullptr;
    if (isLibrary(key.contender)) {
        b = benchmark::RegisterBenchmark(
            name.c_str(), [&](benchmark::State &state) { libraryCase(state, workload, key.contender, settings); });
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

    std::string bytes;
    if (writesOnly(key.contender))
        rapidjsonWriterDocument(workload, &bytes);
    // First the document of a fresh process, as a host that saves once sees
    // it: after a 10-object document, so that code pages and the
    // allocator's first arena are in place, but on memory that the
    // allocator has never handed out and the kernel has to supply.
    Times fresh;
    {
        Workload small(key.shape, 10);
        std::string smallBytes;
        if (writesOnly(key.contender))
            rapidjsonWriterDocument(small, &smallBytes);
        small.firstId = libraryNextId();
        if (!runDocument(key.contender, small, smallBytes, settings)
            || !timeFreshDocument(key.contender, workload, bytes, settings, fresh)) {
            std::printf("RESULT skipped the first document failed\n");
            return 0;
        }
    }
    lastDocumentBytes = rapidjsonWriterDocument(workload);
    // Then a later one. The allocator's free lists change the speed of the
    // malloc-based trees from one run to the next: the order in which freed
    // nodes are handed out again decides how scattered the next tree is,
    // and the first runs of a process are not what a host that saves again
    // and again sees. So a few more documents of the case are built,
    // written and freed before the timed repetitions: below 100,000
    // objects for at least 0.1 s (0.3 s without --quick), from 100,000 on
    // two, so that the timed run is at least the fourth of its process.
    {
        bool const large = key.count >= 100000;
        int const minimumRuns = large ? 2 : 3;
        double const minimumSeconds = large ? 0 : settings.quick ? 0.1 : 0.3;
        Clock::time_point const start = Clock::now();
        for (int runs = 0; runs < minimumRuns || seconds(start, Clock::now()) < minimumSeconds; ++runs)
            runDocument(key.contender, workload, bytes, settings);
    }

    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    TimedCase const &r = collector.result;
    if (!r.measured) {
        std::printf("RESULT skipped %s\n", r.skipped.empty() ? "nothing ran" : r.skipped.c_str());
        return 0;
    }
    Times const &t = r.round.repeated;
    std::printf("RESULT ok ms=%.9g mean=%.9g stddev=%.9g build=%.9g print=%.9g file=%.9g destroy=%.9g "
                "inmem=%.9g f_ms=%.9g f_build=%.9g f_print=%.9g f_file=%.9g f_destroy=%.9g f_inmem=%.9g "
                "run_s=%.9g bytes=%zu iterations=%lld repetitions=%d\n",
                t.endToEnd, collector.mean, collector.stddev, t.build, t.print, t.file, t.destroy, t.inMemory,
                fresh.endToEnd, fresh.build, fresh.print, fresh.file, fresh.destroy, fresh.inMemory, lastSecondsPerRun,
                lastDocumentBytes, static_cast<long long>(r.round.iterations), r.round.repetitions);
    return 0;
}

bool parseTimeResult(std::string const &output, TimedCase &result)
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
    auto times = [&](char const *prefix) {
        auto named = [&](char const *name) { return field(line, (std::string(prefix) + name).c_str(), 0); };
        Times t;
        t.endToEnd = named("ms");
        t.build = named("build");
        t.print = named("print");
        t.file = named("file");
        t.destroy = named("destroy");
        t.inMemory = named("inmem");
        return t;
    };
    result.round.repeated = times("");
    result.round.fresh = times("f_");
    double const mean = field(line, "mean", 0);
    result.round.cv = mean > 0 ? field(line, "stddev", 0) / mean : 0;
    result.round.iterations = static_cast<long long>(field(line, "iterations", 0));
    result.round.repetitions = static_cast<int>(field(line, "repetitions", 0));
    result.secondsPerRun = field(line, "run_s", 0);
    result.documentBytes = static_cast<std::size_t>(field(line, "bytes", 0));
    return true;
}

} // namespace bench
