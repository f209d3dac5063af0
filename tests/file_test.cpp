// Writing the file: what reaches the disk, paths that fail, and writes that
// run out of room.

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#if !defined(_WIN32)
#  include <cerrno>
#  include <cstring>

#  include <sys/resource.h>
#  include <sys/stat.h>
#  include <sys/wait.h>
#  include <unistd.h>
#endif

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

// A description whose document has non-ASCII texts and some length.
void fill(dd::DesignDescription &description, dd::DesignGraph &graph, dd::DesignObject &object)
{
    description.id("d\xC3\xA9sign")
        .name("Stra\xC3\x9F"
              "e \xE2\x82\xAC \xF0\x9F\x92\xA1");
    object.displayName("\xE6\x97\xA5\xE6\x9C\xAC").metadata("k", "v");
    graph.designObject(object).rootDesignObject(object);
    description.designGraph(graph);
}

std::size_t entriesIn(fs::path const &dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

TEST(ToJson, FailsOnAPathThatCannotBeOpenedAndThenWritesTheFullDocument)
{
    TempDir dir;
    dd::DesignDescription description;
    dd::DesignGraph graph;
    dd::DesignObject object;
    fill(description, graph, object);
    std::string const expected = write(description);

    std::string const badPaths[] = {
        "",
        (dir / "missing" / "document.json").string(),
        dir.path().string(),
        (dir / std::string(5000, 'x')).string(),
    };
    for (std::string const &bad : badPaths) {
        EXPECT_FALSE(description.toJson(bad.c_str())) << bad.size() << " bytes: " << bad.substr(0, 80);
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
    EXPECT_EQ(entriesIn(dir.path()), 0u);
    fs::path const good = dir / "document.json";
    ASSERT_TRUE(description.toJson(good.string().c_str()));
    EXPECT_EQ(readFile(good), expected);
}

TEST(ToJson, WritesExactlyTheTextBytesAndTheSameBytesTwice)
{
    TempDir dir;
    dd::DesignDescription description;
    dd::DesignGraph graph;
    dd::DesignObject object;
    fill(description, graph, object);
    ASSERT_TRUE(description.toJson((dir / "one.json").string().c_str()));
    ASSERT_TRUE(description.toJson((dir / "two.json").string().c_str()));
    std::string const one = readFile(dir / "one.json");
    EXPECT_EQ(one, readFile(dir / "two.json"));
    // Byte length, not characters; no BOM, no NUL or line end after the text.
    EXPECT_EQ(fs::file_size(dir / "one.json"), one.size());
    EXPECT_EQ(one.front(), '{');
    EXPECT_EQ(one.back(), '}');
    EXPECT_NE(one.find("\"name\":\"Stra\xC3\x9F"
                       "e \xE2\x82\xAC \xF0\x9F\x92\xA1\""),
              std::string::npos);
}

TEST(ToJson, ReplacesTheWholeOfALongerExistingFile)
{
    TempDir dir;
    fs::path const path = dir / "document.json";
    {
        std::FILE *old = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::string const filler(10000, 'z');
        std::fwrite(filler.data(), 1, filler.size(), old);
        std::fclose(old);
    }
    dd::DesignDescription description;
    ASSERT_TRUE(description.toJson(path.string().c_str()));
    EXPECT_EQ(readFile(path), defaultDocument);
}

TEST(ToJson, NonAsciiPathReachesTheFileSystemAsItsUtf8Name)
{
    TempDir dir;
    // Two, three and four bytes a character; the last is a surrogate pair
    // in UTF-16.
    std::string const name = "Gr\xC3\xBC\xC3\x9F"
                             "e-\xCE\xA9-\xE2\x82\xAC-\xF0\x9F\x92\xA1.json";
    dd::DesignDescription description;
    ASSERT_TRUE(description.toJson((dir.path().u8string() + "/" + name).c_str()));
    ASSERT_EQ(entriesIn(dir.path()), 1u);
    fs::path const written = fs::directory_iterator(dir.path())->path();
    EXPECT_EQ(written.filename().u8string(), name);
#if defined(_WIN32)
    // The name as Windows holds it, in UTF-16.
    std::wstring const wide{L'G',
                            L'r',
                            wchar_t(0xFC),
                            wchar_t(0xDF),
                            L'e',
                            L'-',
                            wchar_t(0x3A9),
                            L'-',
                            wchar_t(0x20AC),
                            L'-',
                            wchar_t(0xD83D),
                            wchar_t(0xDCA1),
                            L'.',
                            L'j',
                            L's',
                            L'o',
                            L'n'};
    EXPECT_EQ(written.filename().native(), wide);
#endif
    EXPECT_EQ(readFile(written), defaultDocument);
}

TEST(ToJson, PathThatIsNotValidUtf8FailsAndCreatesNoFile)
{
    struct Case {
        char const *what;
        char const *name;
    };
    Case const cases[] = {
        {"a stray continuation byte", "bad\x80.json"}, {"a byte that never occurs", "bad\xFF.json"},
        {"a truncated sequence", "bad\xC3.json"},      {"an overlong form of '/'", "bad\xC0\xAF.json"},
        {"a surrogate", "bad\xED\xA0\x80.json"},       {"a code point above U+10FFFF", "bad\xF4\x90\x80\x80.json"},
    };
    TempDir dir;
    dd::DesignDescription description;
    for (Case const &c : cases) {
        EXPECT_FALSE(description.toJson((dir.path().string() + "/" + c.name).c_str())) << c.what;
        EXPECT_EQ(entriesIn(dir.path()), 0u) << c.what;
    }
}

#if !defined(_WIN32)
// Windows has no file size limit; its failed writes are tested on a pipe.
TEST(ToJson, ReportsFailureWhenTheFileSizeLimitCutsTheWriteShortAndKeepsTheOldFile)
{
    TempDir dir;
    fs::path const path = dir / "document.json";
    std::string const old = R"({"an":"earlier document"})";
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(old.data(), 1, old.size(), file);
    std::fclose(file);
    dd::DesignDescription description;
    dd::DesignGraph graph;
    dd::DesignObject object;
    fill(description, graph, object);
    ASSERT_GT(write(description).size(), 100u);
    // In a child process, so that the limit stays there.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &limit);
            std::_Exit(description.toJson(path.string().c_str()) ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}
#endif

#if !defined(_WIN32)
// After a false, errno tells the host why, as the C library's own calls do:
// a missing folder from a refused permission, a full disk from a document
// too large for the file system.
TEST(ToJson, AFailureLeavesItsCauseInErrno)
{
    TempDir dir;
    fs::create_directories(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0500);
    std::ofstream(dir / "plain") << "a file";
    bool const root = ::geteuid() == 0;

    struct Case {
        char const *what;
        std::string path;
        int error;
        rlim_t sizeLimit; // 0: none
    };
    Case const cases[] = {
        {"a missing folder", (dir / "missing" / "document.json").string(), ENOENT, 0},
        {"a file for a folder", (dir / "plain" / "document.json").string(), ENOTDIR, 0},
        {"a folder", dir.path().string(), EISDIR, 0},
        {"a folder that refuses a new file", (dir / "locked" / "document.json").string(), EACCES, 0},
        {"a full device", ownDevice(dir.path(), "full", fullDevice).string(), ENOSPC, 0},
        {"a document too large for the file size limit", (dir / "document.json").string(), EFBIG, 100},
        {"a path that is not UTF-8", (dir / "bad\xFF.json").string(), EILSEQ, 0},
    };
    dd::DesignDescription description;
    dd::DesignGraph graph;
    dd::DesignObject object;
    fill(description, graph, object);
    for (Case const &c : cases) {
        if (c.error == EACCES && root)
            continue; // permissions do not bind root; the unprivileged run has it
        if (c.path.empty())
            continue; // no device node of the test's own, which needs root
        // In a child process, so that a limit stays there; the exit status is
        // errno, or 0 for a true.
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            if (c.sizeLimit != 0) {
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = c.sizeLimit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            errno = 0;
            bool const written = description.toJson(c.path.c_str());
            std::_Exit(written ? 0 : errno & 0xFF);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), c.error) << c.what << ": " << std::strerror(WEXITSTATUS(status));
    }
    EXPECT_FALSE(fs::exists(dir / "document.json"));
}
#endif
