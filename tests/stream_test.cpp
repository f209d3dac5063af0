// Replacing files with the core library's stream: what is at the path after
// a success, and that any failure leaves the file that was there, as it was,
// and no other file.

#include "StreamSupport.h"

#include <vexocore/io/FileDataWriteStream.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using velmarin::quillmesh::core::io::FileDataWriteStream;
using namespace testsupport;

namespace {

struct stat statOf(fs::path const &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

void plant(fs::path const &path, std::string const &bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~UmaskScope() { ::umask(m_old); }

private:
    mode_t m_old;
};

// A path of exactly `length` bytes: `folder`, then "./" steps, then `name`.
std::string paddedPath(fs::path const &folder, std::string const &name, std::size_t length)
{
    std::string path = folder.string() + "/";
    while (path.size() + name.size() + 2 <= length)
        path += "./";
    if (path.size() + name.size() < length)
        path += "/";
    return path + name;
}

} // namespace

TEST_F(ExistingDocument, PathsThatCannotTakeTheFileFailAndTouchNothing)
{
    struct Case {
        char const *what;
        std::string path;
    };
    Case const cases[] = {
        {"the empty path", ""},
        {"a missing folder", (dir / "missing" / "document.json").string()},
        {"a folder", (dir / "folder").string()},
        {"a folder with a trailing slash", (dir / "folder").string() + "/"},
        {"a file used as a folder", (path / "inner.json").string()},
        {"a name over NAME_MAX", (dir / "folder" / std::string(256, 'n')).string()},
        // Would name dir/folder/document.json, were it not so long.
        {"a path over PATH_MAX", paddedPath(dir / "folder", "document.json", 4200)},
    };
    for (Case const &c : cases) {
        EXPECT_FALSE(writeThrough(c.path, newBytes)) << c.what;
        expectUntouched(c.what);
    }
}

TEST_F(ExistingDocument, AFileSizeLimitInTheMiddleOfTheWriteLeavesTheFileAsItWas)
{
    struct Case {
        char const *what;
        std::size_t bufferSize;
        std::size_t piece;
    };
    Case const cases[] = {
        {"small writes through the buffer", 4096, 1000},
        {"one write larger than the buffer", 16, std::string::npos},
    };
    for (Case const &c : cases) {
        // In a child process, so that the limit stays there.
        EXPECT_EXIT(
            {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = newBytes.size() / 2;
                setrlimit(RLIMIT_FSIZE, &limit);
                std::_Exit(writeThrough(path.string(), newBytes, c.bufferSize, c.piece) ? 1 : 0);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
        expectUntouched(c.what);
    }
}

TEST(FileDataWriteStreamReplace, AReplacedFileKeepsItsModeAndOwner)
{
    bool const root = ::geteuid() == 0;
    // chown clears set-id bits, so these show that the mode is set after it.
    mode_t const modes[] = {0600, 0644, 0751, 04755, 02750};
    // The mode must come from the old file, not from the umask.
    UmaskScope const mask(077);
    for (mode_t const mode : modes) {
        TempDir dir;
        fs::path const path = dir / "document.json";
        plant(path, oldBytes, 0600);
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 12345, 23456), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        struct stat const before = statOf(path);
        ASSERT_EQ(before.st_mode, S_IFREG | mode);

        ASSERT_TRUE(writeThrough(path.string(), newBytes)) << std::oct << mode;
        EXPECT_EQ(readFile(path), newBytes) << std::oct << mode;
        struct stat const after = statOf(path);
        EXPECT_EQ(after.st_mode, S_IFREG | mode) << std::oct << mode;
        EXPECT_EQ(after.st_uid, before.st_uid) << std::oct << mode;
        EXPECT_EQ(after.st_gid, before.st_gid) << std::oct << mode;
        EXPECT_EQ(namesIn(dir.path()), Names{"document.json"}) << std::oct << mode;
    }
}

TEST(FileDataWriteStreamReplace, ANewFileGetsTheModeThatFopenGives)
{
    for (mode_t const umaskValue : {0000, 0002, 0022, 0077}) {
        UmaskScope const mask(umaskValue);
        TempDir dir;
        std::FILE *reference = std::fopen((dir / "reference").c_str(), "wb");
        ASSERT_NE(reference, nullptr);
        std::fclose(reference);

        ASSERT_TRUE(writeThrough((dir / "document.json").string(), newBytes)) << std::oct << umaskValue;
        EXPECT_EQ(readFile(dir / "document.json"), newBytes);
        mode_t const mode = statOf(dir / "document.json").st_mode;
        EXPECT_EQ(mode, S_IFREG | (0666 & ~umaskValue)) << std::oct << umaskValue;
        EXPECT_EQ(mode, statOf(dir / "reference").st_mode) << std::oct << umaskValue;
        EXPECT_EQ(namesIn(dir.path()), (Names{"document.json", "reference"})) << std::oct << umaskValue;
    }
}

TEST(FileDataWriteStreamReplace, LengthsAtTheLimitsAndABareNameWork)
{
    struct Case {
        char const *what;
        std::string name; // in the test's folder
        bool bare;        // written as a name relative to the current folder
    };
    TempDir dir;
    Case const cases[] = {
        {"a name of NAME_MAX bytes", std::string(255, 'n'), false},
        // The temporary file's path must not be longer than the target's.
        {"a path of PATH_MAX - 1 bytes", "", false},
        {"a name in the current folder", "document.json", true},
    };
    for (Case const &c : cases) {
        std::string const path =
            c.name.empty() ? paddedPath(dir.path(), "document.json", 4095) : (dir / c.name).string();
        std::string const name = c.name.empty() ? "document.json" : c.name;
        for (bool const replacing : {false, true}) {
            std::string const what = std::string(c.what) + (replacing ? ", replacing" : ", new");
            if (replacing)
                plant(dir / name, oldBytes, 0640);
            fs::path const cwd = fs::current_path();
            if (c.bare)
                fs::current_path(dir.path());
            bool const written = writeThrough(c.bare ? name : path, newBytes);
            fs::current_path(cwd);
            EXPECT_TRUE(written) << what;
            EXPECT_EQ(readFile(dir / name), newBytes) << what;
            EXPECT_EQ(namesIn(dir.path()), Names{name}) << what;
        }
        fs::remove(dir / name);
    }
}

TEST(FileDataWriteStreamReplace, ASymbolicLinkStaysAndTheFileItPointsToIsReplaced)
{
    struct Link {
        char const *name; // in links/
        std::string text;
    };
    struct Case {
        char const *what;
        std::vector<Link> links;
        char const *written; // the file in real/ that the path ends at
    };
    Case const cases[] = {
        // ABSOLUTE stands for the test's folder.
        {"an absolute link", {{"path", "ABSOLUTE/real/document.json"}}, "document.json"},
        {"a relative link to another folder", {{"path", "../real/document.json"}}, "document.json"},
        // The second link is relative to links/, where the first one is.
        {"a chain of relative links", {{"path", "hop"}, {"hop", "../real/document.json"}}, "document.json"},
        {"a link to a file not there yet", {{"path", "../real/new.json"}}, "new.json"},
    };
    for (Case const &c : cases) {
        TempDir dir;
        fs::create_directory(dir / "real");
        fs::create_directory(dir / "links");
        plant(dir / "real" / "document.json", oldBytes, 0640);
        Names linkNames;
        std::vector<std::string> texts;
        for (Link const &link : c.links) {
            std::string text = link.text;
            if (text.rfind("ABSOLUTE", 0) == 0)
                text.replace(0, 8, dir.path().string());
            fs::create_symlink(text, dir / "links" / link.name);
            linkNames.insert(link.name);
            texts.push_back(text);
        }
        UmaskScope const mask(022);

        ASSERT_TRUE(writeThrough((dir / "links" / "path").string(), newBytes)) << c.what;
        fs::path const target = dir / "real" / c.written;
        EXPECT_EQ(readFile(target), newBytes) << c.what;
        EXPECT_EQ(statOf(target).st_mode, S_IFREG | (std::string(c.written) == "new.json" ? 0644 : 0640)) << c.what;
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            fs::path const link = dir / "links" / c.links[i].name;
            ASSERT_TRUE(fs::is_symlink(link)) << c.what << ": " << link;
            EXPECT_EQ(fs::read_symlink(link).string(), texts[i]) << c.what << ": " << link;
        }
        EXPECT_EQ(namesIn(dir / "links"), linkNames) << c.what;
        Names expected{"document.json"};
        expected.insert(c.written);
        EXPECT_EQ(namesIn(dir / "real"), expected) << c.what;
    }
}

TEST(FileDataWriteStreamReplace, ADeviceIsWrittenDirectlyAndStaysADevice)
{
    struct Case {
        char const *what;
        char const *device;
        bool viaLink;
        bool written; // false for a device that refuses bytes
    };
    Case const cases[] = {
        {"/dev/null", "/dev/null", false, true},
        {"a link to /dev/null", "/dev/null", true, true},
        {"/dev/full", "/dev/full", false, false},
    };
    for (Case const &c : cases) {
        TempDir dir;
        fs::path const path = c.viaLink ? dir / "device" : fs::path(c.device);
        if (c.viaLink)
            fs::create_symlink(c.device, path);
        struct stat const before = statOf(c.device);
        ASSERT_TRUE(S_ISCHR(before.st_mode));

        EXPECT_EQ(writeThrough(path.string(), newBytes), c.written) << c.what;
        struct stat const after = statOf(c.device);
        EXPECT_TRUE(S_ISCHR(after.st_mode)) << c.what;
        EXPECT_EQ(after.st_rdev, before.st_rdev) << c.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(fs::is_symlink(path), c.viaLink) << c.what;
        EXPECT_EQ(namesIn(dir.path()), c.viaLink ? Names{"device"} : Names{}) << c.what;
    }
}

TEST(FileDataWriteStreamReplace, CloseReportsBytesThatADeviceRefused)
{
    {
        // A device that refuses every byte.
        FileDataWriteStream full(L"/dev/full", 4096);
        ASSERT_TRUE(full.openForWrite());
        full.write("abc", 3);
        EXPECT_FALSE(full.closeForWrite());
    }
    {
        FileDataWriteStream full(L"/dev/full", 4096);
        ASSERT_TRUE(full.openForWrite());
        std::string const big(10000, 'x');
        EXPECT_EQ(full.write(big.data(), big.size()), 0u);
        EXPECT_FALSE(full.closeForWrite());
    }
}

TEST(FileDataWriteStreamReplace, AFifoIsWrittenDirectlyAndStaysAFifo)
{
    TempDir dir;
    fs::path const fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Open for reading first and without blocking, so that the stream's
    // opening does not wait for a reader.
    int const reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // More than a pipe holds, so the writer has to wait for the reader.
    std::string bytes;
    while (bytes.size() < 300000)
        bytes += newBytes;
    bool written = false;
    std::thread writer([&] { written = writeThrough(fifo.string(), bytes); });

    // Until the writer closes. A stream that never opens the FIFO shows as
    // ten seconds without a byte, not as a test that hangs.
    std::string received;
    for (char chunk[65536];;) {
        pollfd ready{reader, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) {
            ADD_FAILURE() << "nothing came through the FIFO";
            break;
        }
        ssize_t const n = ::read(reader, chunk, sizeof chunk);
        if (n > 0)
            received.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    writer.join();
    ::close(reader);

    EXPECT_TRUE(written);
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(received == bytes);
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
    EXPECT_EQ(namesIn(dir.path()), Names{"pipe"});
}

TEST(FileDataWriteStreamReplace, ReadOnlyPlacesFailAndTouchNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes regardless of permissions";
    struct Case {
        char const *what;
        mode_t folderMode;
        mode_t fileMode;
    };
    Case const cases[] = {
        {"a read-only folder", 0555, 0640},
        {"a read-only file", 0755, 0444},
    };
    for (Case const &c : cases) {
        TempDir dir;
        fs::path const path = dir / "document.json";
        plant(path, oldBytes, c.fileMode);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);

        EXPECT_FALSE(writeThrough(path.string(), newBytes)) << c.what;
        EXPECT_EQ(readFile(path), oldBytes) << c.what;
        EXPECT_EQ(statOf(path).st_mode, S_IFREG | c.fileMode) << c.what;
        EXPECT_EQ(namesIn(dir.path()), Names{"document.json"}) << c.what;
    }
}
