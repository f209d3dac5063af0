// The command-line reader on files from strangers: shapes that cost time of
// the square of their size or memory without bound, files that are no
// regular files, files that another program changes while they are read.
// Each run has its exit status and loose bounds on time and memory, ten
// times what it takes here, far below what the shapes took before.

#include "TestSupport.h"

#include <Check.h>
#include <LoaderRules.h>

#include <designdescription/dd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double slower = 5; // sanitizers' cost on time and memory
#else
constexpr double slower = 1;
#endif

struct Outcome {
    int status = -1; // the exit status, or -1 when killed by a signal
    std::string out; // standard output, then standard error
    double seconds = 0;
    long peakMegabytes = 0;
};

// Runs the shell command with the reader as "$R", standard output and
// error to files. "$R" is the reader run by a small Python program that
// records its peak memory: a process's peak survives fork and exec, so the
// reader's own would hold this test's.
Outcome shell(std::string const &command)
{
    TempDir dir;
    std::string const out = (dir / "out").string();
    std::string const err = (dir / "err").string();
    std::string const peak = (dir / "peak").string();
    std::ofstream(dir / "measured") << "#!/bin/sh\n"
                                       "exec python3 -c 'import os, sys\n"
                                       "pid = os.fork()\n"
                                       "if pid == 0:\n"
                                       "    os.execv(sys.argv[1], sys.argv[1:])\n"
                                       "_, status, usage = os.wait4(pid, 0)\n"
                                       "open(os.environ[\"PEAK\"], \"w\").write(str(usage.ru_maxrss))\n"
                                       "sys.exit(os.waitstatus_to_exitcode(status) % 256)' "
                                    << "'" DESIGNDESCRIPTION_TEST_READER "' \"$@\"\n";
    fs::permissions(dir / "measured", fs::perms::owner_all);
    auto const start = std::chrono::steady_clock::now();
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::setenv("R", (dir / "measured").c_str(), 1);
        ::setenv("PEAK", peak.c_str(), 1);
        std::string const full = "{ " + command + "\n} >'" + out + "' 2>'" + err + "'";
        ::execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    Outcome run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMegabytes = std::atol(readFile(peak).c_str()) / 1024;
    run.out = readFile(out) + readFile(err);
    return run;
}

std::size_t count(std::string const &text, std::string const &part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

constexpr char head[] = R"({"name":"Velmarin Design Description","version":"0.1","designDescription":)"
                        R"({"id":"d","name":"n","currentVersion":"1","designGraphs":[{"creationDate":)"
                        R"("2020-01-01 00:00:00","creatingService":"s","rootIds":[],"designObjectRefs":[],)"
                        R"("designObjects":[)";
constexpr char tail[] = "]}]}}";

std::string object(int id, std::string const &references = "")
{
    return R"({"id":)" + std::to_string(id)
        + R"(,"version":0,"about":"","relativePath":"","displayName":"","contentType":"","shareInfo":null,)"
          R"("references":[)"
        + references + R"(],"metadata":{}})";
}

template <typename Each>
std::string document(int objects, Each each)
{
    std::string text = head;
    for (int i = 0; i < objects; ++i) {
        if (i > 0)
            text += ',';
        text += each(i);
    }
    return text + tail;
}

void save(fs::path const &path, std::string const &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// Shapes that took seconds to minutes and gigabytes, in a table: the time
// and memory bounds are each case's ten times what it takes now.
TEST(ReaderHostile, ShapesOfTheSquareAndWithoutBoundStayLinearAndSmall)
{
    TempDir dir;
    save(dir / "one-id.json", document(300000, [](int) { return object(7); }));
    std::string entries;
    for (int i = 0; i < 100000; ++i)
        entries += std::string(i > 0 ? "," : "") + R"({"type":"type-)" + std::to_string(i) + R"(","ids":[1]})";
    save(dir / "types.json", document(1, [&](int) { return object(1, entries); }));
    save(dir / "empties.json", document(1000000, [](int) { return std::string("{}"); }));
    // 80 MB outside the design objects, which a copy of the skeleton doubled.
    std::string bulk = document(2, [](int i) { return object(i + 1); });
    bulk.insert(bulk.find(R"("creatingService":"s)") + 19, std::size_t{80000000}, 's');
    save(dir / "bulk.json", bulk);
    struct Case {
        char const *what;
        std::string command;
        int status;
        std::vector<std::string> says; // each once
        double seconds;
        long megabytes;
    };
    std::string const quoted = "'" + dir.path().string() + "/";
    Case const cases[] = {
        {"300,000 objects of one id (53 s before)",
         "\"$R\" check " + quoted + "one-id.json'",
         1,
         {"299999 errors", "and 299899 more of this kind after it, not listed"},
         10,
         600},
        {"an object of 100,000 entries of distinct types (26.7 s before)",
         "\"$R\" check " + quoted + "types.json'",
         0,
         {"0 errors, 0 notes"},
         10,
         200},
        {"a million empty objects (2.8 GB and 38 s before)",
         "\"$R\" check " + quoted + "empties.json'",
         1,
         {"9000000 errors", "\"id\" is missing; and 8999900 more of this kind"},
         10,
         200},
        {"the same as JSON lines, with the count",
         "\"$R\" check --format=json " + quoted + "empties.json'",
         1,
         {"\"errors\":9000000", "and 8999900 more"},
         10,
         200},
        {"80 MB outside the design objects (twice the file before)",
         "\"$R\" check " + quoted + "bulk.json'",
         0,
         {"0 errors, 0 notes"},
         10,
         125},
        {"a limit of its own",
         "\"$R\" check --max-findings=3 " + quoted + "empties.json'",
         1,
         {"and 8999997 more of this kind"},
         10,
         200},
    };
    for (Case const &c : cases) {
        Outcome const run = shell(c.command);
        EXPECT_EQ(run.status, c.status) << c.what << ":\n" << run.out.substr(0, 2000);
        for (std::string const &says : c.says)
            EXPECT_EQ(count(run.out, says), 1u) << c.what << ": " << says << "\n" << run.out.substr(0, 2000);
        EXPECT_LT(run.seconds, c.seconds * slower) << c.what;
        EXPECT_LT(run.peakMegabytes, static_cast<long>(c.megabytes * slower)) << c.what;
        // A hundred lines of each kind at most, and the summary.
        EXPECT_LT(count(run.out, "\n"), 1000u) << c.what;
    }
    // The library's loader refuses each as check does, with its first
    // finding, and loads the others, in bounds of its own.
    for (char const *name : {"one-id.json", "types.json", "empties.json", "bulk.json"}) {
        std::string bytes = readFile(dir / name);
        ddtool::Facts facts;
        ddtool::Findings const findings = ddtool::checkDocument(bytes, facts, 8);
        std::string expected = "loads";
        for (ddtool::Finding const &f : findings.all()) {
            if (f.severity == ddtool::Severity::error) {
                expected = f.pointer + " @" + std::to_string(f.offset) + " " + std::to_string(f.line) + ":"
                    + std::to_string(f.characterColumn) + " " + f.reason;
                break;
            }
        }
        auto const start = std::chrono::steady_clock::now();
        dd_document *document = nullptr;
        dd_status const status = dd_document_open((dir / name).string().c_str(), 0, &document);
        double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string const loaded = status == DD_OK ? "loads"
            : status != DD_E_FORMAT                ? dd_last_error_message()
                                                   : std::string(dd_last_finding_pointer()) + " @"
                + std::to_string(dd_last_finding_offset()) + " " + std::to_string(dd_last_finding_line()) + ":"
                + std::to_string(dd_last_finding_column()) + " " + dd_last_finding_reason();
        dd_document_close(document);
        EXPECT_EQ(loaded, expected) << name;
        EXPECT_LT(seconds, 10 * slower) << name;
    }

    // With no limit every finding is listed.
    Outcome const all = shell("\"$R\" check --max-findings=0 " + quoted + "one-id.json'");
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(count(all.out, "is given to another design object too"), 299999u);
    EXPECT_EQ(count(all.out, "not listed"), 0u);
}

// Only regular files and standard input are read: the open of a FIFO, a
// socket or a device never waits, and each is refused at once; a file of
// /proc or /sys, whose size says nothing, is read to its end; memory that
// runs out is said, never an abort.
TEST(ReaderHostile, FilesThatAreNoRegularFilesAreRefusedAtOnce)
{
    TempDir dir;
    std::string const fifo = (dir / "planted.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    save(dir / "large.json", document(300000, [](int i) { return object(i); }));
    struct Case {
        char const *what;
        std::string command;
        int status;
        std::string says;
        double seconds;
        long megabytes;
    };
    Case const cases[] = {
        {"a FIFO with no writer", "\"$R\" check '" + fifo + "'", 2, "cannot be read: a FIFO, not a regular file", 5,
         50},
        {"a FIFO with a writer, which holds it open", "exec 3<>'" + fifo + "'; exec \"$R\" check '" + fifo + "'", 2,
         "a FIFO, not a regular file", 5, 50},
        {"a device of endless zeros", "exec \"$R\" check /dev/zero", 2, "cannot be read: a device, not a regular file",
         5, 50},
        {"endless zeros on standard input", "exec \"$R\" check - </dev/zero", 2, "a device, not a regular file", 5, 50},
        {"a file of /proc, which says it is empty", "exec \"$R\" check /proc/self/status", 1,
         "/proc/self/status:1:1: error", 5, 50},
        {"a file of /sys, which says it has a page of bytes", "exec \"$R\" check /sys/devices/system/cpu/online", 1,
         "/sys/devices/system/cpu/online:1:1: error", 5, 50},
        {"a pipe given on purpose", "cat '" + (dir / "large.json").string() + "' | \"$R\" check -", 0,
         "-: 0 errors, 0 notes", 10, 600},
    };
    for (Case const &c : cases) {
        Outcome const run = shell(c.command);
        EXPECT_EQ(run.status, c.status) << c.what << ":\n" << run.out.substr(0, 2000);
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.what << ":\n" << run.out.substr(0, 2000);
        EXPECT_EQ(run.out.find("empty"), std::string::npos) << c.what << ":\n" << run.out.substr(0, 2000);
        EXPECT_LT(run.seconds, c.seconds * slower) << c.what;
        EXPECT_LT(run.peakMegabytes, static_cast<long>(c.megabytes * slower)) << c.what;
    }
#if !defined(__SANITIZE_ADDRESS__)
    // From too little memory to read the file to enough for one thread:
    // said, never a crash.
    for (int megabytes : {30, 60, 120, 400}) {
        Outcome const run = shell("ulimit -v " + std::to_string(megabytes * 1024) + "; exec \"$R\" check --jobs=8 '"
                                  + (dir / "large.json").string() + "'");
        bool const clean = run.status == 0 && run.out.find(": 0 errors, 0 notes") != std::string::npos;
        bool const refused = run.status == 2 && count(run.out, ": cannot be read: ") == 1;
        EXPECT_TRUE(clean || refused) << megabytes << " MB: " << run.status << "\n" << run.out.substr(0, 2000);
    }
#endif
}

// Another program cuts the file short while it is read, again and again at
// another moment: each run reads the whole file (clean), the file already
// cut (a finding: it ends early on disk), or a file cut short meanwhile,
// which is unreadable and said once; never a crash.
TEST(ReaderHostile, AFileCutShortWhileItIsReadIsUnreadableAndSaidOnce)
{
    TempDir dir;
    fs::path const path = dir / "cut.json";
    std::string const whole = document(400000, [](int i) { return object(i); });
    int cutMeanwhile = 0;
    for (int round = 0; round < 12; ++round) {
        save(path, whole);
        // The cut comes 0 to 55 ms after the start.
        std::string const delay = "0.0" + std::to_string(round % 12 / 2) + std::to_string(round % 2 * 5);
        Outcome const run =
            shell("(sleep " + delay + "; truncate -s " + std::to_string(whole.size() / 3) + " '" + path.string()
                  + "') & \"$R\" check --jobs=4 '" + path.string() + "'; s=$?; wait; exit $s");
        if (run.status == 2) {
            EXPECT_EQ(count(run.out, "cannot be read: the file was cut short while it was read\n"), 1u) << run.out;
            ++cutMeanwhile;
        } else if (run.status == 1) {
            EXPECT_NE(run.out.find("error"), std::string::npos) << run.out.substr(0, 2000);
        } else {
            EXPECT_EQ(run.status, 0) << run.out.substr(0, 2000);
        }
        EXPECT_EQ(count(run.out, "cut short"), run.status == 2 ? 1u : 0u) << run.out.substr(0, 2000);
    }
    std::printf("cut short meanwhile in %d of 12 runs\n", cutMeanwhile);
}

// Another program rewrites the file in place while it is read, of the same
// size, between two documents whose member names differ in length and
// where quotes stand: whatever mixture of the two is read, no byte outside
// it is touched (under AddressSanitizer, an access outside is a failure)
// and the findings stay inside the bytes.
TEST(ReaderHostile, AFileRewrittenInPlaceWhileItIsReadIsNeverReadOutside)
{
    TempDir dir;
    fs::path const path = dir / "rewritten.json";
    std::string const first = document(20000, [](int i) { return object(i); });
    std::string second = first;
    // The same length: names of other lengths, quotes moved, members unknown.
    std::string const about = R"("about":"")";
    std::string const quoted = R"("a":"\"\"")";
    for (std::size_t at = second.find(about); at != std::string::npos; at = second.find(about, at + 1))
        second.replace(at, about.size(), quoted);
    ASSERT_EQ(second.size(), first.size());
    save(path, first);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        int const fd = ::open(path.c_str(), O_WRONLY);
        for (std::size_t n = 0; !done.load(); ++n) {
            std::string const &bytes = n % 2 == 0 ? second : first;
            // Piecemeal, so that a reading sees parts of both.
            for (std::size_t at = 0; at < bytes.size(); at += 65536) {
                std::size_t const length = std::min<std::size_t>(65536, bytes.size() - at);
                if (::pwrite(fd, bytes.data() + at, length, static_cast<off_t>(at)) < 0)
                    break;
            }
        }
        ::close(fd);
    });
    for (int round = 0; round < 40; ++round) {
        ddtool::Input bytes;
        std::string problem;
        ASSERT_TRUE(bytes.read(path.string(), problem, round % 3 + 1)) << problem;
        ASSERT_EQ(bytes.size(), first.size());
        ddtool::Facts facts;
        facts.keepModel = round % 2 == 0;
        ddtool::Findings const findings = ddtool::checkDocument(bytes, facts, round % 4 + 1);
        for (ddtool::Finding const &f : findings.all())
            EXPECT_LE(f.offset, bytes.size());
    }
    done.store(true);
    writer.join();
}
