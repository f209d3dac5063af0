/*
 * Runs one case a single time, measures how far the process's resident memory rises, and reads the
 * printed figures back. The order matters: warm up, prepare the input, read the baseline, reset
 * the peak, run, read the peak. The numbers come from Linux's /proc files, in kilobytes.
 */
#include "MemoryCase.h"

#include "ChildOutput.h"
#include "Clock.h"
#include "OneRun.h"
#include "Workload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

namespace {

long statusKilobytes(char const *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t const length = std::strlen(field);
    while (std::getline(status, line)) {
        // The colon check stops a name from matching a longer one that begins with it. For "VmRSS:
        // 5120 kB" the result is 5120, as strtol skips the blanks and stops before the unit; -1
        // means not found.
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
    return -1;
}

// Resets the peak resident size to the current one.
bool resetPeakResident()
{
    int const fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

} // namespace

int runCaseOnce(CaseKey const &key, CaseSettings const &settings)
{
    // A small run first, so that code pages and the allocator's first
    // arena are in place before the baseline.
    {
        // The block ends before the baseline is read, so this workload and its bytes are already
        // released by then.
        Workload warmUp(key.shape, 10);
        std::string bytes;
        rapidjsonWriterDocument(warmUp, &bytes);
        if (!runDocument(key.contender, warmUp, bytes, settings))
            return 1;
    }
    Workload workload(key.shape, key.count);
    // Asked only after the warm-up, which moves the counter on when the contender is the library.
    workload.firstId = libraryNextId();
    std::string bytes;
    // Contenders that only write get their bytes ahead of the baseline, so making the document
    // counts neither as their memory nor as their time.
    if (writesOnly(key.contender))
        rapidjsonWriterDocument(workload, &bytes);

    long const base = statusKilobytes("VmRSS");
    // If the reset fails, the run goes on and the line says reset=0; the peak may then date from
    // before the run.
    bool const reset = resetPeakResident();
    Clock::time_point const start = Clock::now();
    bool const ok = runDocument(key.contender, workload, bytes, settings);
    double const took = seconds(start, Clock::now());
    long const peak = statusKilobytes("VmHWM");
    std::printf("memory %s %s %zu seconds=%.6f base_kb=%ld hwm_kb=%ld reset=%d\n", contenderName(key.contender),
                shapeName(key.shape), key.count, took, base, peak, reset ? 1 : 0);
    return ok ? 0 : 1;
}

bool parseOnceResult(std::string const &output, double &peakMegabytes)
{
    std::string const line = lastLineStarting(output, "memory ");
    // The fallback of -1 is also what statusKilobytes gives on failure, so a missing field and a
    // failed reading are both refused below.
    double const base = field(line, "base_kb", -1);
    double const peak = field(line, "hwm_kb", -1);
    if (line.empty() || base < 0 || peak < 0)
        return false;
    // A base of 2048 and a peak of 5120 give 3 megabytes; a peak below the base gives 0, not a
    // negative size.
    peakMegabytes = (peak > base ? peak - base : 0) / 1024.0;
    return true;
}

} // namespace bench
