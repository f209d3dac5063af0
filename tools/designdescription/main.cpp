// designdescription: checks, summarises and draws design description
// documents. See usage() or the manual page.

#include "Commands.h"
#include "LoaderRules.h"
#include "Report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#  include <sched.h>
#endif

namespace {

void usage(std::FILE *out)
{
    std::fputs("Usage: designdescription check [--format=text|json] [--jobs=N] [--max-findings=N] FILE...\n"
               "       designdescription show FILE\n"
               "       designdescription dot FILE [--graph=N] [--max-objects=N] [--metadata]\n"
               "       designdescription --help | --version\n"
               "\n"
               "Reads design description documents (\"-\" for standard input). An option's\n"
               "value follows it after '=' or as the next argument.\n"
               "\n"
               "  check  reports every way each file departs from what the library writes,\n"
               "         each at its line and column (in characters) and JSON Pointer, and\n"
               "         a summary line for each file; --format=json prints one JSON object\n"
               "         a line instead; --jobs=N reads with N threads (default: one a\n"
               "         processor, at most 8); --max-findings=N lists N findings of a kind\n"
               "         (default 100, 0 for all) and counts the others\n"
               "  show   prints a short summary: graphs, objects, roots, references by type,\n"
               "         relationships, the metadata keys most used, the size\n"
               "  dot    prints the design graphs as Graphviz DOT, one cluster per graph;\n"
               "         --graph=N draws graph N alone (from 0), references to other graphs\n"
               "         as small nodes; --max-objects=N (default 200) draws at most N\n"
               "         objects: the roots and their nearest neighbours; --metadata\n"
               "         labels references with their relationship's metadata too and\n"
               "         objects with their version, and titles the drawing\n"
               "\n"
               "Exit status: 0 when every file is clean (notes allowed), 1 when one has\n"
               "errors (show and dot then draw nothing), 2 when one cannot be read, the\n"
               "command is wrong or the output cannot be written.\n",
               out);
}

// Takes decimal digits only: an empty text, a sign, a space or a trailing letter gives false. out
// is written only on success, so a caller's default survives a refused value.
bool parseCount(char const *text, std::uint64_t &out)
{
    if (*text == '\0')
        return false;
    std::uint64_t value = 0;
    for (; *text != '\0'; ++text) {
        // Tested before the multiplication, so that value * 10 + 9 still fits. The bound is
        // 1844674407370955160, which makes 18446744073709551609 the largest number accepted; the
        // last six values of 64 bits are refused too.
        if (*text < '0' || *text > '9' || value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    }
    out = value;
    return true;
}

// One line and a hint, as the help would bury the line that matters.
int wrongUsage(std::string const &problem)
{
    std::fprintf(stderr, "designdescription: %s\nTry 'designdescription --help'.\n",
                 ddtool::shownLine(problem).c_str());
    return 2;
}

// Standard output and error closed, and what could not be written said:
// output that did not arrive is a failure, not a clean run. A broken pipe
// ends the program by SIGPIPE first, unless that is ignored.
int closeOutput(int status)
{
    // Read before fclose(), after which the stream may not be touched. It catches writes that
    // failed earlier, while the result of fclose() catches those that fail when the last buffered
    // output is flushed.
    bool const failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    bool const failedNow = std::fclose(stdout) != 0;
    int const error = errno;
    if (failedBefore || failedNow) {
        // errno was cleared just before the close, so a value here belongs to it. For an earlier
        // failed write the reason is no longer known, and the message goes without one.
        if (failedNow && error != 0)
            std::fprintf(stderr, "designdescription: write error: %s\n", std::strerror(error));
        else
            std::fputs("designdescription: write error\n", stderr);
        // Replaces a 1 from check as well: findings that did not arrive count for more than the
        // errors in them.
        status = 2;
    }
    // Standard error goes last because the messages above need it. Its own failure can only be
    // told through the status.
    if (std::ferror(stderr) != 0 || std::fclose(stderr) != 0)
        status = 2;
    return status;
}

// One thread a processor, up to where memory bandwidth and not the
// processors sets the pace.
// The processors this process may run on: under `taskset` or a container's
// limit of them, fewer than the machine has.
unsigned defaultJobs()
{
    // 0 stands for "not known": it stays so on other systems or when the affinity call fails, and
    // the standard library is asked instead.
    unsigned processors = 0;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        processors = static_cast<unsigned>(CPU_COUNT(&set));
#endif
    if (processors == 0)
        processors = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 too, hence the lower bound. 64 processors give 8
    // threads, 3 give 3, and an unknown number gives 1.
    return std::max(1u, std::min(processors, 8u));
}

// Goes through the files one after another; jobs is handed to the reading of each single file. The
// worst outcome becomes the exit status: 2 over 1 over 0, whatever the order of the files.
int check(std::vector<std::string> const &files, ddtool::Format format, unsigned jobs, std::size_t maxFindings)
{
    int status = 0;
    for (std::string const &file : files) {
        ddtool::Input bytes;
        ddtool::Facts facts;
        ddtool::Findings findings;
        if (!ddtool::readAndCheck(file, format, jobs, bytes, facts, findings, maxFindings)) {
            status = 2;
            // One unreadable file does not stop the run; those after it are still checked and
            // reported.
            continue;
        }
        ddtool::reportFindings(stdout, format, file, findings);
        // Sets 1 only over 0, so that errors in a later file do not hide an earlier 2.
        if (findings.errors() != 0 && status == 0)
            status = 1;
    }
    return status;
}

// Reads the command line, runs the command and returns the exit status. It leaves standard output
// open, as main() passes the status on to closeOutput(). Options and files may be mixed, and a
// repeated option overrides the one before it.
int run(int argc, char **argv)
{
    if (argc < 2)
        return wrongUsage("no command given");
    std::string const command = argv[1];
    if (command == "--help" || command == "-h") {
        usage(stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("designdescription %s\n", DESIGNDESCRIPTION_TOOL_VERSION);
        return 0;
    }
    // Settled before the options are read, because which of them are known depends on the command.
    if (command != "check" && command != "show" && command != "dot")
        return wrongUsage("unknown command: " + command);
    ddtool::Format format = ddtool::Format::text;
    ddtool::DrawOptions draw;
    unsigned jobs = defaultJobs();
    std::size_t maxFindings = ddtool::defaultMaxFindings;
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (int i = 2; i < argc; ++i) {
        std::string const arg = argv[i];
        // A lone "-" is a file, standard input, and after "--" so is everything else, even a name
        // starting with a dash. The test for an empty argument has to come before arg[0] is looked
        // at.
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        // Handled ahead of the options with values, as it must not swallow the next argument.
        // "--metadata=1" does not match here and ends as an unknown option.
        if (command == "dot" && arg == "--metadata") {
            draw.metadata = true;
            continue;
        }
        // "--name=value", or "--name" and the value as the next argument.
        std::size_t const equals = arg.find('=');
        // Without '=' equals is npos, and substr() then gives the whole argument.
        std::string const name = arg.substr(0, equals);
        bool const known = (command == "check" && (name == "--format" || name == "--jobs" || name == "--max-findings"))
            || (command == "dot" && (name == "--graph" || name == "--max-objects"));
        // Refused before a value is fetched, so the message names the unknown option and not a
        // missing value.
        if (!known)
            return wrongUsage(std::string("unknown option for ").append(command).append(": ").append(arg));
        std::string value;
        // "--jobs=" counts as having a value, an empty one, which parseCount() refuses. In the
        // other form the next argument is taken as it is, even if it starts with a dash, and the
        // step of i keeps it from being read again as a file.
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        else
            return wrongUsage(name + " needs a value");
        std::uint64_t count = 0;
        if (name == "--format") {
            if (value != "text" && value != "json")
                return wrongUsage("--format takes text or json, not " + value);
            format = value == "json" ? ddtool::Format::json : ddtool::Format::text;
        } else if (name == "--jobs") {
            // The upper bound is checked on the 64-bit count, before the cast to unsigned could
            // cut it down.
            if (!parseCount(value.c_str(), count) || count == 0 || count > 1024)
                return wrongUsage("--jobs takes a number from 1 to 1024, not " + value);
            jobs = static_cast<unsigned>(count);
        } else if (name == "--max-findings") {
            // Findings listed of each kind; the others are counted.
            if (!parseCount(value.c_str(), count))
                return wrongUsage("--max-findings takes a number, 0 for no limit, not " + value);
            maxFindings = static_cast<std::size_t>(count);
        } else if (name == "--graph") {
            if (!parseCount(value.c_str(), draw.graph))
                return wrongUsage("--graph takes a graph's number, counted from 0, not " + value);
            // Graph 0 is a valid choice, so the number alone could not tell whether one was asked
            // for.
            draw.oneGraph = true;
        } else {
            // Only --max-objects is left here, by the list in known. A new option added there
            // needs its own branch above, or it would be read as this one.
            if (!parseCount(value.c_str(), draw.maxObjects) || draw.maxObjects == 0)
                return wrongUsage("--max-objects takes a number above 0, not " + value);
        }
    }
    if (command == "check") {
        if (files.empty())
            return wrongUsage("check needs at least one file");
        return check(files, format, jobs, maxFindings);
    }
    // show and dot share this test. It comes after the loop, so a wrong option is reported before
    // a wrong number of files.
    if (files.size() != 1)
        return wrongUsage(command + " takes one file");
    return command == "show" ? ddtool::show(files[0]) : ddtool::dot(files[0], draw);
}

} // namespace

int main(int argc, char **argv)
{
    // Memory that runs out where no reading catches it is said, not an abort.
    try {
        // run() has finished before closeOutput() starts, so its status covers everything the
        // command printed, the help and the version included.
        return closeOutput(run(argc, argv));
    } catch (std::bad_alloc const &) {
        // A fixed text, as building a message could itself ask for memory.
        std::fputs("designdescription: not enough memory\n", stderr);
        return 2;
    }
}
