/*
 * Gives each measured case that builds a tree a child process and stores the peak memory it
 * reports. measureMemory collects the jobs from the results, then starts one thread per job, which
 * sits in runSelf until its child ends. A count of running jobs and a sum of reserved megabytes,
 * both guarded by one mutex, decide when the next thread may start.
 */
#include "MemoryRuns.h"

#include "MemoryCase.h"
#include "Process.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace {

// Kilobytes of a /proc/meminfo line, or 0.
double meminfoKilobytes(char const *field)
{
    std::ifstream info("/proc/meminfo");
    std::size_t const length = std::strlen(field);
    for (std::string line; std::getline(info, line);) {
        // The colon test keeps a field from matching a longer name that begins with it.
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtod(line.c_str() + length + 1, nullptr);
    }
    return 0;
}

} // namespace

void measureMemory(Results &results, Options const &options, CaseSettings const &settings)
{
    struct Job {
        CaseKey key;
        double estimateMb;
    };
    std::vector<Job> jobs;
    for (auto const &[key, result] : results.cases()) {
        // A 100 MB document is estimated at 64 + 12 * 100 = 1264 MB.
        if (result.measured && key.contender != Contender::write && key.contender != Contender::writeFsync)
            jobs.push_back({key, 64 + 12.0 * static_cast<double>(results.documentBytes(key.shape, key.count)) / 1e6});
    }
    // When meminfo yields 0, the floor of 1024 MB applies.
    double const limitMb = std::max(1024.0, meminfoKilobytes("MemAvailable") / 1024.0 / 2);
    // hardware_concurrency() may return 0; the outer max still lets one job run.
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
        // A job larger than the whole limit runs alone; without the running == 0 test it would
        // wait forever.
        finished.wait(lock,
                      [&] { return running == 0 || (running < maxRunning && reservedMb + job.estimateMb <= limitMb); });
        ++running;
        reservedMb += job.estimateMb;
        threads.emplace_back([&, job] {
            ChildResult const child =
                runSelf(childArguments(options, settings.printTarget, "--run-once=" + caseArgument(job.key)));
            double peak = -1;
            if (!child.succeeded || !parseOnceResult(child.output, peak))
                peak = -1;
            // Taken after the child has ended, so children overlap while writes to results do not.
            std::lock_guard<std::mutex> const done(mutex);
            CaseResult &result = results[job.key];
            result.peakMegabytes = peak;
            --running;
            reservedMb -= job.estimateMb;
            finished.notify_all();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace bench
