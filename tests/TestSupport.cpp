#include "TestSupport.h"

#include <gtest/gtest.h>

#if defined(DESIGNDESCRIPTION_TEST_READER_CHECK)
#  include <Check.h>
#  include <LoaderRules.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

#if defined(_WIN32)
#  include <process.h>
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/socket.h>
#  include <sys/stat.h>
#  include <sys/sysmacros.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace testsupport {

namespace {

int processId()
{
#if defined(_WIN32)
    return ::_getpid();
#else
    return ::getpid();
#endif
}

#if defined(DESIGNDESCRIPTION_TEST_JSON_CHECK)
// A test run from a copy of its files is told where they are.
std::string supportFile(char const *variable, char const *built)
{
    char const *const given = std::getenv(variable);
    return std::string(given != nullptr ? given : built);
}

// Python's strict reader and the schema check, started once for the whole
// test run (a start takes a third of a second) and asked about one document
// after another over a socket, which unlike a pipe does not raise SIGPIPE
// should it be gone.
class DocumentChecker {
public:
    // The complaints about the document at the path; empty when it is right.
    std::string complaintsAbout(fs::path const &path)
    {
        if (m_owner != ::getpid() && !start())
            return "the checker did not start";
        std::string const request = path.string() + "\n";
        if (::send(m_socket, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return "the checker is gone";
        std::string complaints, line;
        for (;;) {
            char c = 0;
            if (::recv(m_socket, &c, 1, 0) != 1)
                return complaints + "the checker is gone";
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line == "done")
                return complaints;
            complaints += line + "\n";
            line.clear();
        }
    }

    ~DocumentChecker()
    {
        if (m_owner == ::getpid()) {
            ::close(m_socket);
            ::waitpid(m_child, nullptr, 0);
        }
    }

private:
    // A process made by fork, a death test's, starts a checker of its own
    // rather than share its parent's.
    bool start()
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        std::string const python = DESIGNDESCRIPTION_TEST_PYTHON;
        std::string const script = supportFile("DESIGNDESCRIPTION_TEST_JSON_CHECK", DESIGNDESCRIPTION_TEST_JSON_CHECK);
        std::string const schema = supportFile("DESIGNDESCRIPTION_TEST_SCHEMA", DESIGNDESCRIPTION_TEST_SCHEMA);
        pid_t const child = ::fork();
        if (child == 0) {
            ::dup2(ends[1], 0);
            ::dup2(ends[1], 1);
            char *const argv[] = {const_cast<char *>(python.c_str()), const_cast<char *>(script.c_str()),
                                  const_cast<char *>("--serve"), const_cast<char *>(schema.c_str()), nullptr};
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(ends[1]);
        if (child < 0) {
            ::close(ends[0]);
            return false;
        }
        m_socket = ends[0];
        m_child = child;
        m_owner = ::getpid();
        return true;
    }

    int m_socket = -1;
    pid_t m_child = -1;
    pid_t m_owner = -1;
};
#endif

} // namespace

TempDir::TempDir()
    : TempDir(fs::temp_directory_path())
{
}

TempDir::TempDir(fs::path const &parent)
{
    static std::atomic<unsigned> serial{0};
    m_path = parent / ("designdescription-test-" + std::to_string(processId()) + "-" + std::to_string(serial++));
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::string readFile(fs::path const &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string write(velmarin::quillmesh::designdescription::DesignDescription &description)
{
    TempDir dir;
    fs::path const path = dir / "document.json";
    bool const written = description.toJson(path.string().c_str());
    EXPECT_TRUE(written) << "toJson failed for " << path;
    if (!written)
        return std::string();
#if defined(DESIGNDESCRIPTION_TEST_READER_CHECK)
    {
        std::string const bytes = readFile(path);
        std::string padded(bytes);
        ddtool::Facts facts;
        ddtool::Findings const findings = ddtool::checkDocument(padded, facts);
        // The library copies texts byte for byte; where a test gave bytes that
        // are not UTF-8 on purpose, that is the one error the reader reports.
        bool const utf8 = ddtool::strictScan(bytes.data(), bytes.size()).errorReason != "not UTF-8";
        std::string errors;
        for (ddtool::Finding const &f : findings.all()) {
            if (f.severity == ddtool::Severity::error)
                errors += f.pointer + ": " + f.reason + "\n";
        }
        std::string const notUtf8 = ": not UTF-8\n";
        bool const onlyNotUtf8 = !utf8 && findings.errors() == 1 && errors.size() >= notUtf8.size()
            && errors.compare(errors.size() - notUtf8.size(), notUtf8.size(), notUtf8) == 0;
        EXPECT_TRUE(errors.empty() || onlyNotUtf8) << "designdescription check disagrees:\n" << errors;
    }
#endif
#if defined(DESIGNDESCRIPTION_TEST_JSON_CHECK)
    static DocumentChecker checker;
    std::string const complaints = checker.complaintsAbout(path);
    EXPECT_EQ(complaints, "") << "the strict JSON reader or the schema disagrees";
#endif
    return readFile(path);
}

std::string maskDates(std::string const &document)
{
    static std::regex const anyDate(R"re("creationDate":"([^"]*)")re");
    static std::regex const form(R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01]) ([01]\d|2[0-3]):[0-5]\d:[0-5]\d)");
    std::string masked;
    auto last = document.cbegin();
    for (std::sregex_iterator it(document.begin(), document.end(), anyDate), end; it != end; ++it) {
        EXPECT_TRUE(std::regex_match((*it)[1].str(), form)) << "creation date " << (*it)[1];
        masked.append(last, (*it)[0].first);
        masked += std::string(R"("creationDate":")") + maskedDate + '"';
        last = (*it)[0].second;
    }
    masked.append(last, document.cend());
    return masked;
}

std::string graphsOf(std::string const &document)
{
    std::string const before = defaultBeforeGraphs;
    std::string const after = afterGraphs;
    bool const framed = document.size() >= before.size() + after.size()
        && document.compare(0, before.size(), before) == 0
        && document.compare(document.size() - after.size(), after.size(), after) == 0;
    EXPECT_TRUE(framed) << document;
    if (!framed)
        return std::string();
    return document.substr(before.size(), document.size() - before.size() - after.size());
}

std::string localNow()
{
#if defined(_WIN32)
    // The system's own clock and zone, not the C runtime's that the library
    // uses.
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay,
                  local.wHour, local.wMinute, local.wSecond);
    return text;
#else
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::size_t const n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, n);
#endif
}

#if !defined(_WIN32)
fs::path ownDevice(fs::path const &folder, std::string const &name, unsigned minor)
{
    fs::path path = folder / name;
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        return fs::path();
    int const descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        fs::remove(path);
        return fs::path();
    }
    ::close(descriptor);
    return path;
}
#endif

std::string numberedFromOne(std::string const &text)
{
    // An object's or a relationship's id, or a run of ids in a list.
    std::regex const idsAt(R"re(("id":|"ids":\[|"rootIds":\[)([0-9]+(,[0-9]+)*))re");
    std::regex const number("[0-9]+");
    std::string numbered;
    long long first = -1;
    auto rest = text.cbegin();
    for (std::sregex_iterator at(text.cbegin(), text.cend(), idsAt), end; at != end; ++at) {
        numbered.append(rest, (*at)[2].first);
        std::string const ids = (*at)[2].str();
        std::string list;
        for (std::sregex_iterator id(ids.cbegin(), ids.cend(), number); id != end; ++id) {
            long long const value = std::stoll(id->str());
            if (first < 0)
                first = value;
            list += (list.empty() ? "" : ",") + std::to_string(value - first + 1);
        }
        numbered += list;
        rest = (*at)[2].second;
    }
    numbered.append(rest, text.cend());
    return numbered;
}

} // namespace testsupport
