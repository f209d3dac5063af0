// designdescription: checks, summarises and draws design description
// documents. See usage() or the manual page.

#include "Commands.h"
#include "CutShortGuard.h"
#include "InputFile.h"
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

void usage(std::FILE *out)
{
    std::fputs("Usage: designdescription check [--format=text|json] [--jobs=N] FILE...\n"
               "       designdescription show FILE\n"
               "       designdescription dot FILE [--graph=N] [--max-objects=N]\n"
               "       designdescription --help | --version\n"
               "\n"
               "Reads design description documents (\"-\" for standard input).\n"
               "\n"
               "  check  reports every way each file departs from what the library writes,\n"
               "         each at its JSON Pointer, and a summary line for each file;\n"
               "         --format=json prints one JSON object a line instead;\n"
               "         --jobs=N reads with N threads (default: one a processor, at\n"
               "         most 8)\n"
               "  show   prints a short summary: graphs, objects, roots, references by type,\n"
               "         relationships, the metadata keys most used, the size\n"
               "  dot    prints the design graphs as Graphviz DOT, one cluster per graph;\n"
               "         --graph=N draws graph N alone (from 0), --max-objects=N (default\n"
               "         200) draws at most N objects: the roots and their nearest\n"
               "         neighbours\n"
               "\n"
               "Exit status: 0 when every file is clean (notes allowed), 1 when one has\n"
               "errors (show and dot then draw nothing), 2 when one cannot be read or the\n"
               "command is wrong.\n",
               out);
}

bool startsWith(char const *arg, char const *prefix, char const *&value)
{
    std::size_t const n = std::strlen(prefix);
    if (std::strncmp(arg, prefix, n) != 0)
        return false;
    value = arg + n;
    return true;
}

bool parseCount(char const *text, std::uint64_t &out)
{
    if (*text == '\0')
        return false;
    std::uint64_t value = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9' || value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    }
    out = value;
    return true;
}

int wrongUsage(char const *problem)
{
    std::fprintf(stderr, "designdescription: %s\n", problem);
    usage(stderr);
    return 2;
}

// One thread a processor, up to where memory bandwidth and not the
// processors sets the pace.
unsigned defaultJobs()
{
    unsigned const processors = std::thread::hardware_concurrency();
    return std::max(1u, std::min(processors, 8u));
}

int check(std::vector<std::string> const &files, ddtool::Format format, unsigned jobs)
{
    int status = 0;
    ddtool::CutShortGuard guard;
    for (std::string const &file : files) {
        ddtool::Input bytes;
        ddtool::Facts facts;
        ddtool::Findings findings;
        if (!ddtool::readAndCheck(file, format, jobs, bytes, guard, facts, findings)) {
            status = 2;
            continue;
        }
        ddtool::reportFindings(stdout, format, file, findings);
        if (findings.errors() != 0 && status == 0)
            status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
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
    ddtool::Format format = ddtool::Format::text;
    ddtool::DrawOptions draw;
    unsigned jobs = defaultJobs();
    std::vector<std::string> files;
    bool optionsEnd = false;
    for (int i = 2; i < argc; ++i) {
        char const *const arg = argv[i];
        char const *value = nullptr;
        if (optionsEnd || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            files.emplace_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnd = true;
        } else if (command == "check" && std::strcmp(arg, "--format=text") == 0) {
            format = ddtool::Format::text;
        } else if (command == "check" && std::strcmp(arg, "--format=json") == 0) {
            format = ddtool::Format::json;
        } else if (command == "check" && startsWith(arg, "--jobs=", value)) {
            std::uint64_t count = 0;
            if (!parseCount(value, count) || count == 0 || count > 1024)
                return wrongUsage("--jobs takes a number from 1 to 1024");
            jobs = static_cast<unsigned>(count);
        } else if (command == "dot" && startsWith(arg, "--graph=", value)) {
            if (!parseCount(value, draw.graph))
                return wrongUsage("--graph takes a number");
            draw.oneGraph = true;
        } else if (command == "dot" && startsWith(arg, "--max-objects=", value)) {
            if (!parseCount(value, draw.maxObjects) || draw.maxObjects == 0)
                return wrongUsage("--max-objects takes a number above 0");
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            usage(stdout);
            return 0;
        } else {
            return wrongUsage((std::string("unknown option for ") + command + ": " + arg).c_str());
        }
    }
    if (command == "check") {
        if (files.empty())
            return wrongUsage("check needs at least one file");
        return check(files, format, jobs);
    }
    if (command == "show" || command == "dot") {
        if (files.size() != 1)
            return wrongUsage((command + " takes one file").c_str());
        return command == "show" ? ddtool::show(files[0]) : ddtool::dot(files[0], draw);
    }
    return wrongUsage(("unknown command: " + command).c_str());
}
