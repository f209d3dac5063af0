// Measures the library against other ways of producing the same document:
// raw cJSON, nlohmann::ordered_json, a RapidJSON DOM, RapidJSON's streaming
// Writer, and one write(2) of the finished bytes.
//
// The parent checks first that every contender produces the library's
// bytes, then times each case (shape, size, contender) with Google
// Benchmark in a child process of its own, then measures the peak memory of
// each case in another child, and prints markdown tables.
//
// Flags:
//   --max-size=N      largest object count (also DESIGNDESCRIPTION_BENCH_MAX_SIZE)
//   --quick           up to 10,000 objects, fewer repetitions
//   --out-dir=DIR     where the library's and write(2)'s files go (regular disk)
//   --table=FILE      also write the markdown tables to FILE
//   --budget=SECONDS  skip a case whose predicted time per run exceeds this
//   --rounds=N        times each case in N child processes, taking turns
//                     with the other contenders of its shape and size (3)
//   --no-memory       skip the peak-memory children
//   --benchmark_filter=REGEX
//                     time only the cases whose name (shape/N/contender) matches
//   --run-once=CONTENDER,SHAPE,N
//                     run one case once and print its time and memory (for
//                     profilers); CONTENDER is library, cjson, nlohmann,
//                     rapidjson-dom, rapidjson-writer, write or write-fsync
// Other --benchmark_* flags are handed to Google Benchmark in each child.
// The parent starts its children with --time-case=CONTENDER,SHAPE,N or
// --run-once=..., and --print-target=PATH.

#include "Cases.h"
#include "Contenders.h"
#include "Process.h"
#include "Results.h"
#include "Workload.h"

#include <designdescription/DesignDescription.h>

#include <cjson/cJSON.h>
#include <nlohmann/json.hpp>
#include <rapidjson/rapidjson.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace bench {

namespace {

namespace fs = std::filesystem;

struct Options {
    std::size_t maxSize = 1000000;
    bool quick = false;
    std::string outDir = ".";
    std::string table;
    double budget = 30;
    int rounds = 3;
    bool memory = true;
    std::string filter;
    // Child modes.
    std::string timeCase;
    std::string runOnce;
    std::string printTarget;
    // Flags for Google Benchmark, passed on to the children.
    std::vector<std::string> benchmarkFlags;
};

constexpr std::size_t allSizes[] = {1000, 10000, 100000, 1000000};

Options options;
CaseSettings settings;
// Set when the print target lives in a folder made for it.
std::string tmpfsDir;
std::string printLabel;

bool startsWith(std::string const &text, char const *prefix, std::string &rest)
{
    std::size_t const length = std::strlen(prefix);
    if (text.compare(0, length, prefix) != 0)
        return false;
    rest = text.substr(length);
    return true;
}

// Takes this program's flags out of argv and leaves the rest for Google
// Benchmark. False on a malformed flag.
bool parseOptions(int &argc, char **argv)
{
    char const *const envSize = std::getenv("DESIGNDESCRIPTION_BENCH_MAX_SIZE");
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
            options.rounds = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--no-memory") {
            options.memory = false;
        } else if (startsWith(arg, "--benchmark_filter=", value)) {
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
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    if (options.quick && !sizeGiven)
        options.maxSize = 10000;
    return true;
}

bool parseCase(std::string const &text, CaseKey &key)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    if (parts.size() != 3 || !parseContender(parts[0], key.contender) || !parseShape(parts[1], key.shape))
        return false;
    char *end = nullptr;
    key.count = std::strtoull(parts[2].c_str(), &end, 10);
    return end != parts[2].c_str() && *end == '\0' && key.count > 0;
}

std::string caseArgument(CaseKey const &key)
{
    return std::string(contenderName(key.contender)) + "," + shapeName(key.shape) + "," + std::to_string(key.count);
}

std::string caseName(CaseKey const &key)
{
    return std::string(shapeName(key.shape)) + "/" + std::to_string(key.count) + "/" + contenderName(key.contender);
}

std::vector<std::size_t> sizes()
{
    std::vector<std::size_t> chosen;
    for (std::size_t const n : allSizes) {
        if (n <= options.maxSize)
            chosen.push_back(n);
    }
    if (chosen.empty())
        chosen.push_back(allSizes[0]);
    return chosen;
}

std::string readFile(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Chooses where the library prints when storage is not to be measured. The
// null device is used only when the library writes to it directly: probed
// on a device node of our own, so that a library that renamed a new file
// over the path would replace only that node.
void choosePrintTarget()
{
    std::string const node = options.outDir + "/null-device";
    ::unlink(node.c_str());
    std::string why;
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        velmarin::quillmesh::designdescription::DesignDescription probe;
        bool const written = probe.toJson(node.c_str());
        struct stat st {};
        bool const stillDevice = ::lstat(node.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
        if (written && stillDevice) {
            settings.printTarget = node;
            printLabel = "the null device (a device node, which the library writes directly)";
            return;
        }
        why = !stillDevice ? "the library replaced a device node instead of writing to it"
                           : "toJson to a device reported failure";
        ::unlink(node.c_str());
    } else {
        why = std::string("no device node could be made: ") + std::strerror(errno);
    }
    char dir[] = "/dev/shm/designdescription-bench-XXXXXX";
    if (::mkdtemp(dir) != nullptr) {
        tmpfsDir = dir;
        settings.printTarget = tmpfsDir + "/print.json";
        printLabel = "a file on tmpfs (/dev/shm; " + why + ")";
    } else {
        settings.printTarget = options.outDir + "/print.json";
        printLabel = "a second regular file (" + why + ", and no tmpfs)";
    }
}

void removeTargets()
{
    ::unlink(settings.fileTarget.c_str());
    ::unlink(settings.writeFile.c_str());
    ::unlink(settings.printTarget.c_str());
    if (!tmpfsDir.empty())
        ::rmdir(tmpfsDir.c_str());
}

bool sameBytes(std::string const &expected, std::string const &actual, std::string const &who, Shape shape,
               std::size_t count)
{
    if (expected == actual)
        return true;
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    std::size_t const from = at > 60 ? at - 60 : 0;
    std::cerr << "BYTE CHECK FAILED: " << who << " differs from the library's file for " << shapeName(shape) << " at "
              << count << " objects (" << actual.size() << " bytes, library " << expected.size()
              << "); first difference at byte " << at << "\n"
              << "  library: ..." << expected.substr(from, 120) << "\n"
              << "  " << who << ": ..." << actual.substr(from, 120) << "\n";
    return false;
}

// The library's file once, and every other contender against it, with the
// ids and the creation date that the library's run had.
bool checkShape(Shape shape, std::size_t count)
{
    Workload workload(shape, count);
    std::int32_t const firstId = libraryNextId();
    LibraryDocument document;
    document.build(workload);
    bool const printed = document.toJson(settings.printTarget.c_str());
    bool const written = document.toJson(settings.fileTarget.c_str());
    document.destroy();
    if (!printed || !written) {
        std::cerr << "BYTE CHECK FAILED: toJson returned false ("
                  << (printed ? settings.fileTarget : settings.printTarget) << ")\n";
        return false;
    }
    std::string const expected = readFile(settings.fileTarget);
    std::error_code ignored;
    fs::copy_file(settings.fileTarget, options.outDir + "/check-" + shapeName(shape) + ".json",
                  fs::copy_options::overwrite_existing, ignored);

    static constexpr char dateMember[] = "\"creationDate\":\"";
    std::size_t const date = expected.find(dateMember);
    if (date == std::string::npos || expected.size() < date + sizeof dateMember - 1 + 19) {
        std::cerr << "BYTE CHECK FAILED: no creation date in the library's file\n";
        return false;
    }
    workload.firstId = firstId;
    workload.creationDate = expected.substr(date + sizeof dateMember - 1, 19);

    bool ok = true;
    if (!tmpfsDir.empty())
        ok = sameBytes(expected, readFile(settings.printTarget), "toJson to tmpfs", shape, count) && ok;
    for (Contender const c :
         {Contender::cjson, Contender::nlohmann, Contender::rapidjsonDom, Contender::rapidjsonWriter}) {
        std::string bytes;
        printDocument(c, workload, &bytes);
        ok = sameBytes(expected, bytes, contenderLabel(c), shape, count) && ok;
    }
    std::string bytes;
    rapidjsonWriterDocument(workload, &bytes);
    for (bool const sync : {false, true}) {
        if (!writeBytes(settings.writeFile.c_str(), bytes, sync)) {
            std::cerr << "BYTE CHECK FAILED: write(2) to " << settings.writeFile << " failed\n";
            return false;
        }
        ok =
            sameBytes(expected, readFile(settings.writeFile), sync ? "write(2)+fsync" : "write(2)", shape, count) && ok;
    }
    if (ok)
        std::cout << "byte check " << shapeName(shape) << " at " << count << " objects: " << expected.size()
                  << " bytes, identical for all contenders\n";
    return ok;
}

// Seconds per run of each (shape, contender) at the sizes done so far, to
// skip a size whose run would take longer than the budget: a cost that
// grows faster than the object count shows at the smaller sizes first.
std::map<std::pair<Shape, Contender>, std::map<std::size_t, double>> timesSoFar;

std::optional<std::string> overBudget(CaseKey const &key)
{
    auto const found = timesSoFar.find({key.shape, key.contender});
    if (found == timesSoFar.end() || found->second.empty())
        return std::nullopt;
    auto const &points = found->second;
    auto last = std::prev(points.end());
    if (last->first >= key.count)
        return std::nullopt;
    double exponent = 1;
    if (points.size() >= 2) {
        auto const previous = std::prev(last);
        if (previous->second > 0 && last->second > 0)
            exponent = std::log(last->second / previous->second)
                / std::log(static_cast<double>(last->first) / static_cast<double>(previous->first));
        exponent = std::clamp(exponent, 1.0, 3.0);
    }
    double const predicted =
        last->second * std::pow(static_cast<double>(key.count) / static_cast<double>(last->first), exponent);
    if (predicted <= options.budget)
        return std::nullopt;
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s, %s, %zu objects: predicted %.0f s per run from %.3g s at %zu objects (time grows as "
                  "N^%.1f), over the budget of %g s (--budget)",
                  contenderLabel(key.contender), shapeName(key.shape), key.count, predicted, last->second, last->first,
                  exponent, options.budget);
    return std::string(text);
}

std::vector<std::string> childArgs(std::string const &mode)
{
    std::vector<std::string> args = {mode, "--out-dir=" + options.outDir, "--print-target=" + settings.printTarget};
    if (options.quick)
        args.push_back("--quick");
    return args;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t const n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The machine's speed drifts by tens of percent over seconds (other guests
// on the host, frequency), far more than the differences measured here. So
// the contenders of one shape and size take turns: each round times every
// one of them once, in a rotated order, and a case's figures are medians
// over its rounds; its ratio to raw cJSON is the median of the ratios
// within a round, where the two ran seconds apart.
void timeAll(Results &results)
{
    std::optional<std::regex> filter;
    if (!options.filter.empty())
        filter.emplace(options.filter, std::regex::extended);
    for (Shape const shape : allShapes) {
        for (std::size_t const count : sizes()) {
            std::vector<CaseKey> keys;
            for (Contender const contender : allContenders) {
                CaseKey const key{shape, count, contender};
                std::string const name = caseName(key);
                if (filter && !std::regex_search(name, *filter))
                    continue;
                if (auto const skip = overBudget(key)) {
                    results[key].skipped = *skip;
                    std::cout << name << ": skipped: " << *skip << "\n" << std::flush;
                    continue;
                }
                keys.push_back(key);
            }
            std::map<Contender, std::vector<CaseResult>> rounds;
            for (int round = 0; round < options.rounds; ++round) {
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    CaseKey const key = keys[(k + static_cast<std::size_t>(round)) % keys.size()];
                    std::string const name = caseName(key);
                    auto const done = rounds.find(key.contender);
                    if (round > 0 && (done == rounds.end() || done->second.size() < static_cast<std::size_t>(round)))
                        continue; // failed or skipped in an earlier round
                    std::vector<std::string> args = childArgs("--time-case=" + caseArgument(key));
                    args.insert(args.end(), options.benchmarkFlags.begin(), options.benchmarkFlags.end());
                    ChildResult const child = runSelf(args);
                    CaseResult result;
                    double secondsPerRun = 0;
                    std::size_t bytes = 0;
                    if (!child.succeeded || !parseTimeResult(child.output, result, secondsPerRun, bytes)) {
                        results[key].skipped = "the child process timing " + name + " failed";
                        std::cout << name << ": FAILED\n" << child.output << std::flush;
                        continue;
                    }
                    if (!result.measured) {
                        results[key].skipped = result.skipped;
                        std::cout << name << ": skipped: " << result.skipped << "\n" << std::flush;
                        continue;
                    }
                    results.setDocumentBytes(shape, count, bytes);
                    timesSoFar[{shape, key.contender}][count] = secondsPerRun;
                    char line[256];
                    std::snprintf(line, sizeof line, "%-36s round %d %10.3f ms  cv %5.1f%%  %d × %lld runs",
                                  name.c_str(), round + 1, result.milliseconds, result.cv * 100, result.repetitions,
                                  result.iterations);
                    std::cout << line;
                    if (key.contender == Contender::library)
                        std::printf("  (build %.3f, print %.3f, to file %.3f, destroy %.3f)", result.buildMs,
                                    result.printMs, result.fileMs, result.destroyMs);
                    std::cout << std::endl;
                    rounds[key.contender].push_back(result);
                }
            }
            auto const reference = rounds.find(Contender::cjson);
            for (auto const &[contender, measured] : rounds) {
                if (measured.size() != static_cast<std::size_t>(options.rounds))
                    continue;
                auto field = [&](double CaseResult::*member) {
                    std::vector<double> values;
                    for (CaseResult const &r : measured)
                        values.push_back(r.*member);
                    return median(values);
                };
                CaseResult &result = results[{shape, count, contender}];
                result = measured.front();
                result.milliseconds = field(&CaseResult::milliseconds);
                result.buildMs = field(&CaseResult::buildMs);
                result.printMs = field(&CaseResult::printMs);
                result.fileMs = field(&CaseResult::fileMs);
                result.destroyMs = field(&CaseResult::destroyMs);
                result.inMemoryMs = field(&CaseResult::inMemoryMs);
                result.cv = field(&CaseResult::cv);
                result.rounds = options.rounds;
                if (reference != rounds.end() && reference->second.size() == measured.size()) {
                    std::vector<double> ratios;
                    std::vector<double> inMemoryRatios;
                    for (std::size_t r = 0; r < measured.size(); ++r) {
                        double const base = reference->second[r].milliseconds;
                        ratios.push_back(measured[r].milliseconds / base);
                        inMemoryRatios.push_back(measured[r].inMemoryMs / base);
                    }
                    result.cjsonRatio = median(ratios);
                    result.cjsonInMemoryRatio = median(inMemoryRatios);
                }
            }
        }
    }
}

// Kilobytes of a /proc/meminfo line, or 0.
double meminfoKilobytes(char const *field)
{
    std::ifstream info("/proc/meminfo");
    std::size_t const length = std::strlen(field);
    for (std::string line; std::getline(info, line);) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtod(line.c_str() + length + 1, nullptr);
    }
    return 0;
}

// One child per case. The children only measure memory, so they may run
// side by side, as many as fit in half the available memory by an upper
// estimate of their peaks (a dozen times the document; the largest trees
// here take about eight to eleven times). write(2) allocates nothing and is
// not measured.
void measureMemory(Results &results)
{
    struct Job {
        CaseKey key;
        double estimateMb;
    };
    std::vector<Job> jobs;
    for (auto const &[key, result] : results.cases()) {
        if (result.measured && key.contender != Contender::write && key.contender != Contender::writeFsync)
            jobs.push_back({key, 64 + 12.0 * static_cast<double>(results.documentBytes(key.shape, key.count)) / 1e6});
    }
    double const limitMb = std::max(1024.0, meminfoKilobytes("MemAvailable") / 1024.0 / 2);
    unsigned const maxRunning = std::max(1u, std::min(8u, std::thread::hardware_concurrency() / 2));
    std::cout << "peak memory: " << jobs.size() << " child processes, up to " << maxRunning << " at a time within "
              << static_cast<long>(limitMb) << " MB\n"
              << std::flush;

    std::mutex mutex;
    std::condition_variable finished;
    double reservedMb = 0;
    unsigned running = 0;
    std::vector<std::thread> threads;
    for (Job const &job : jobs) {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock,
                      [&] { return running == 0 || (running < maxRunning && reservedMb + job.estimateMb <= limitMb); });
        ++running;
        reservedMb += job.estimateMb;
        threads.emplace_back([&, job] {
            ChildResult const child = runSelf(childArgs("--run-once=" + caseArgument(job.key)));
            double peak = -1;
            double ms = -1;
            if (!child.succeeded || !parseOnceResult(child.output, peak, ms)) {
                peak = -1;
                ms = -1;
            }
            std::lock_guard<std::mutex> const done(mutex);
            CaseResult &result = results[job.key];
            result.peakMegabytes = peak;
            result.coldMs = ms;
            --running;
            reservedMb -= job.estimateMb;
            finished.notify_all();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

std::string machineLine()
{
    std::string cpu = "unknown CPU";
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        if (line.compare(0, 10, "model name") == 0) {
            std::size_t const colon = line.find(':');
            if (colon != std::string::npos)
                cpu = line.substr(colon + 2);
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

std::string versionsLine()
{
    std::ostringstream line;
    line << "DesignDescription " << DESIGNDESCRIPTION_BENCH_LIBRARY_VERSION << " (shared library), cJSON "
         << cJSON_Version() << ", nlohmann/json " << NLOHMANN_JSON_VERSION_MAJOR << "." << NLOHMANN_JSON_VERSION_MINOR
         << "." << NLOHMANN_JSON_VERSION_PATCH << ", RapidJSON " << RAPIDJSON_VERSION_STRING
#if defined(RAPIDJSON_SSE2)
         << " (SSE2)"
#endif
         << ".";
    return line.str();
}

std::string repetitionsText(std::vector<std::size_t> const &chosen)
{
    std::string text;
    for (std::size_t const n : chosen) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(repetitionsFor(n, options.quick)) + " at " + std::to_string(n);
    }
    text += options.quick ? "; below 100,000 objects a repetition runs for at least 0.05 s and averages its runs"
                          : "; below 100,000 objects a repetition runs for at least 0.15 s and averages its runs";
    text += ", from 100,000 on a repetition is one run; warm-up runs before the first repetition";
    return text;
}

} // namespace

int run(int argc, char **argv)
{
    if (!parseOptions(argc, argv))
        return 2;
    std::error_code error;
    fs::create_directories(options.outDir, error);
    settings.quick = options.quick;
    settings.fileTarget = options.outDir + "/library.json";
    settings.writeFile = options.outDir + "/write.json";
    settings.printTarget = options.printTarget;

    if (!options.timeCase.empty() || !options.runOnce.empty()) {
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

    choosePrintTarget();
    std::cout << "print target: " << printLabel << " (" << settings.printTarget << ")\n"
              << "file target: " << settings.fileTarget << "\n";
    bool checked = true;
    for (Shape const shape : allShapes)
        checked = checkShape(shape, sizes().front()) && checked;
    if (!checked) {
        removeTargets();
        std::cerr << "the contenders do not produce the library's bytes; nothing was timed\n";
        return 1;
    }

    Results results;
    timeAll(results);
    if (options.memory)
        measureMemory(results);
    removeTargets();

    RunInfo info;
    info.sizes = sizes();
    info.repetitions = repetitionsText(info.sizes);
    info.rounds = options.rounds;
    info.printTarget = printLabel;
    info.fileTarget = "a regular file in " + fs::absolute(options.outDir).lexically_normal().string();
    info.machine = machineLine();
    info.versions = versionsLine();
    info.memoryMethod = options.memory
        ? "peak resident memory of one run of the case in a fresh child process: VmHWM after the run minus VmRSS "
          "just before it (high-water mark reset through /proc/self/clear_refs), after the input was made and a "
          "10-object warm-up run was done, so code pages and the input do not count; resolution about 0.25 MB. "
          "For DesignDescription the run is build, toJson to the file, destroy; write(2) allocates nothing and "
          "is not measured."
        : "not measured (--no-memory).";

    std::ostringstream table;
    results.writeMarkdown(table, info);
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
