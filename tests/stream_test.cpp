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
#include <sys/wait.h>
#include <unistd.h>

using velmarin::quillmesh::core::io::FileDataWriteStream;
using namespace testsupport;

namespace {

// lstat describes a symbolic link itself, not what it leads to, so callers can tell a link that
// stayed from a file put in its place. A failed call is recorded without stopping the test, and
// the zeroed struct comes back: its st_mode of 0 then matches no file type.
struct stat statOf(fs::path const &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The mode is set by chmod after the bytes are written. The umask would cut a mode given at
// creation, and a read-only mode such as 0444 would stop the writing. ASSERT_EQ returns from this
// function alone; the calling test goes on.
void plant(fs::path const &path, std::string const &bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// The umask belongs to the whole process, so a value left behind would change the modes of files
// made by later tests. The destructor puts the old one back, also when an ASSERT leaves the test
// early.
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

// What comes out of the reading end `fd` until `size` bytes came, the writers
// closed, or ten seconds passed without a byte: a writer that never writes
// fails the test rather than hang it.
std::string receive(int fd, std::size_t size)
{
    std::string received;
    char chunk[65536];
    while (received.size() < size) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) {
            ADD_FAILURE() << "no byte for ten seconds, " << received.size() << " of " << size << " came";
            break;
        }
        // The request is capped at what is still missing, so no byte beyond `size` is taken from
        // the pipe. A caller that asks for one byte more than it expects therefore reads on to the
        // end of file, and sees a surplus byte if there is one.
        ssize_t const n = ::read(fd, chunk, std::min(sizeof chunk, size - received.size()));
        // A return of 0 means that every writer has closed. EAGAIN and EINTR fall through both
        // branches and go back to poll; other errors end the loop with what has come so far.
        if (n > 0)
            received.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return received;
}

// More than a pipe holds, so that the writer has to wait for the reader.
std::string const pipeBytes = [] {
    // Whole copies of newBytes are added until there are at least 300000 bytes, against the 65536
    // that a Linux pipe holds by default. The loop ends only if newBytes is not empty.
    std::string bytes;
    while (bytes.size() < 300000)
        bytes += newBytes;
    return bytes;
}();

// F_GETFD reads the descriptor's flags without touching the file or its offset, and fails when the
// number is not in use. It shows that the number is open, not which file is behind it.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// A name of descriptor `fd` of this process, from a form in which "N" stands
// for the number, "PID" for the process and "UP/" for the steps that climb
// from `dir` to the root.
std::string descriptorPath(std::string path, int fd, fs::path const &dir)
{
    // One "../" is made for each part of `dir` below the root. For /tmp/x the parts are "tmp" and
    // "x", so "UP/dev/fd/N" with descriptor 7 becomes "../../dev/fd/7", which a link placed in
    // `dir` resolves to /dev/fd/7.
    fs::path const below = dir.relative_path();
    std::string up;
    for (auto part = below.begin(); part != below.end(); ++part)
        up += "../";
    // Replaces the first occurrence of the key and does nothing where it is missing, so the same
    // three calls serve every form.
    auto const put = [&path](std::string const &key, std::string const &value) {
        std::size_t const at = path.find(key);
        if (at != std::string::npos)
            path.replace(at, key.size(), value);
    };
    put("UP/", up);
    put("PID", std::to_string(::getpid()));
    put("N", std::to_string(fd));
    return path;
}

// A path of exactly `length` bytes: `folder`, then "./" steps, then `name`.
std::string paddedPath(fs::path const &folder, std::string const &name, std::size_t length)
{
    // The "./" steps lengthen the path without changing what it names. With folder "/tmp/x", a
    // 13-byte name and length 30, the path starts at 7 bytes and five steps bring it to 17, and 17
    // + 13 is 30. The folder, slash and name must not already exceed `length`, since nothing is
    // cut.
    std::string path = folder.string() + "/";
    while (path.size() + name.size() + 2 <= length)
        path += "./";
    // Steps add two bytes each, so an odd remainder leaves one byte short; a doubled slash fills
    // it without changing the meaning. For length 31 in the example above, the path stops at 17
    // and this makes it 18.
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
    // The limits on Linux are 255 bytes for a name and 4096 for a path including its final null,
    // so 256 is the first name too long, and 4200 is well over for a path. Every case runs in the
    // same folder, and the check after each write ties a change to the case that made it.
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
    // The limit set below is half of newBytes, so the writing starts well and fails partway. The
    // two cases reach it differently: pieces smaller than the buffer, and a single piece with a
    // buffer of only 16 bytes.
    Case const cases[] = {
        {"small writes", 4096, 1000},
        {"one write of the whole", 16, std::string::npos},
    };
    // SIGXFSZ is ignored in the child because its default action would kill the process before
    // write could return an error. The child exits with 0 when the stream reported failure and
    // with 1 when it claimed success. The parent then looks at the files the child left behind.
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

// As root the old file is given ids that are not the writer's, so a new file whose owner was not
// carried over would show up as root's. Without root the file already belongs to the user running
// the test, and the modes are the part that tells.
TEST(FileDataWriteStreamReplace, AReplacedFileKeepsItsModeAndOwner)
{
    bool const root = ::geteuid() == 0;
    // chown clears set-id bits, so these show that the mode is set after it.
    mode_t const modes[] = {0600, 0644, 0751, 04755, 02750};
    // The mode must come from the old file, not from the umask.
    UmaskScope const mask(077);
    // A file created with 0666 under mask 077 gets 0600, so the first mode would match even if
    // nothing were copied. The other four differ from 0600 and show that the old mode is carried
    // over.
    for (mode_t const mode : modes) {
        TempDir dir;
        fs::path const path = dir / "document.json";
        plant(path, oldBytes, 0600);
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 12345, 23456), 0);
        }
        // The mode goes on after the test's own chown, which can clear set-id bits too. The ASSERT
        // on before.st_mode then makes sure that the bits really took; otherwise the comparison
        // after the write would check less than the case says.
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

// The reference file and the stream's file are made under the same umask in the same folder. The
// mode is compared both with the computed value, for example 0666 & ~0022 = 0644, and with what
// fopen really produced there.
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
        // An empty name marks the path-length case: 4095 bytes and the final null make exactly
        // 4096. The file is then checked by its short path, which names the same place without the
        // "./" steps.
        std::string const path =
            c.name.empty() ? paddedPath(dir.path(), "document.json", 4095) : (dir / c.name).string();
        std::string const name = c.name.empty() ? "document.json" : c.name;
        // The order matters: the first round needs the name to be free, and the second puts old
        // bytes and mode 0640 at the name the first one filled. The file is removed only after
        // both, so that the next case finds an empty folder.
        for (bool const replacing : {false, true}) {
            std::string const what = std::string(c.what) + (replacing ? ", replacing" : ", new");
            if (replacing)
                plant(dir / name, oldBytes, 0640);
            fs::path const cwd = fs::current_path();
            if (c.bare)
                fs::current_path(dir.path());
            bool const written = writeThrough(c.bare ? name : path, newBytes);
            // The current folder is shared by the whole process, so it is put back before any
            // check runs. It has to stay changed during the write, because a bare name is resolved
            // against it.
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
            // rfind with position 0 tests for a prefix, and 8 is the length of that word. The
            // finished text is kept in `texts`, since the folder is known only at run time and the
            // link must later still hold exactly this text.
            if (text.rfind("ABSOLUTE", 0) == 0)
                text.replace(0, 8, dir.path().string());
            fs::create_symlink(text, dir / "links" / link.name);
            linkNames.insert(link.name);
            texts.push_back(text);
        }
        // The mask is set after planting and decides the mode of the file that is not there yet:
        // 0666 & ~022 is 0644. The file that exists keeps its planted 0640, so the two expected
        // modes tell a new file from a replaced one.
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
        // Inserting a name already in the set changes nothing, so the usual case expects one file.
        // For new.json both names are expected, because the document beside it must still be
        // there.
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
        {"a null device", "null", false, true},
        {"a link to a null device", "null", true, true},
        {"a full device", "full", false, false},
    };
    for (Case const &c : cases) {
        // The devices in a folder of their own, beside the one written in.
        TempDir devices;
        // With the device in one folder and the link in another, a temporary file left beside
        // either of them is found. An unchanged inode and device number show that the node itself
        // was kept and not replaced by another of the same kind.
        fs::path const device =
            ownDevice(devices.path(), c.device, std::string(c.device) == "null" ? nullDevice : fullDevice);
        if (device.empty())
            GTEST_SKIP() << "no device node of the test's own (mknod needs root)";
        TempDir dir;
        fs::path const path = c.viaLink ? dir / "device" : device;
        if (c.viaLink)
            fs::create_symlink(device, path);
        struct stat const before = statOf(device);
        ASSERT_TRUE(S_ISCHR(before.st_mode));

        EXPECT_EQ(writeThrough(path.string(), newBytes), c.written) << c.what;
        struct stat const after = statOf(device);
        EXPECT_TRUE(S_ISCHR(after.st_mode)) << c.what;
        EXPECT_EQ(after.st_rdev, before.st_rdev) << c.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        EXPECT_EQ(fs::is_symlink(path), c.viaLink) << c.what;
        EXPECT_EQ(namesIn(dir.path()), c.viaLink ? Names{"device"} : Names{}) << c.what;
        EXPECT_EQ(namesIn(devices.path()), Names{c.device}) << c.what;
    }
}

TEST(FileDataWriteStreamReplace, CloseReportsBytesThatADeviceRefused)
{
    TempDir devices;
    fs::path const device = ownDevice(devices.path(), "full", fullDevice);
    if (device.empty())
        GTEST_SKIP() << "no device node of the test's own (mknod needs root)";
    {
        // A device that refuses every byte.
        FileDataWriteStream full(device.wstring().c_str(), 4096);
        ASSERT_TRUE(full.openForWrite());
        // The result is not checked here: three bytes fit in the 4096-byte buffer, so the device's
        // refusal may first be met when closing. What has to hold is that the close reports it.
        full.write("abc", 3);
        EXPECT_FALSE(full.closeForWrite());
        EXPECT_EQ(errno, ENOSPC);
    }
    {
        FileDataWriteStream full(device.wstring().c_str(), 4096);
        ASSERT_TRUE(full.openForWrite());
        std::string const big(10000, 'x');
        // 10000 bytes are more than the buffer holds, so this call meets the refusal itself and
        // counts nothing as written. Clearing errno afterwards proves that the stream remembers
        // the cause, rather than leaving whatever errno happens to hold.
        EXPECT_EQ(full.write(big.data(), big.size()), 0u);
        // The cause stays the first failure's, whatever came between.
        errno = 0;
        EXPECT_FALSE(full.closeForWrite());
        EXPECT_EQ(errno, ENOSPC);
    }
}

// Descriptor folders reached by other names: another thread's of this
// process writes through the descriptor; another process's is a link to the
// file behind it, however long its path, and that file is replaced.
TEST(FileDataWriteStreamDescriptor, DescriptorFoldersOfThreadsAndOtherProcesses)
{
    TempDir dir;
    fs::path const log = dir / "log";
    plant(log, oldBytes, 0600);
    int const fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat const before = statOf(log);
    // On Linux the main thread's task number equals the process id, so this names the main
    // thread's descriptor folder. The write runs in a second thread, which makes the folder
    // another thread's. Joining at once also makes `written` ready to read.
    std::string const mainTask = "/proc/self/task/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    bool written = false;
    std::thread([&] { written = writeThrough(mainTask, newBytes); }).join();
    EXPECT_TRUE(written);
    // Old bytes followed by new ones in the same inode mean that the write went through the
    // O_APPEND descriptor. A replacement would leave newBytes alone, in a new inode.
    EXPECT_EQ(readFile(log), oldBytes + newBytes);
    EXPECT_EQ(statOf(log).st_ino, before.st_ino);
    ::close(fd);

    // A child holds a file whose path is longer than the 64 bytes that
    // lstat gives for such links.
    fs::path const deep = dir / std::string(80, 'd');
    fs::create_directories(deep);
    fs::path const held = deep / "document.json";
    plant(held, oldBytes, 0644);
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends its descriptor number as a single byte, which works for small numbers, and
    // then blocks on the second pipe. The descriptor must stay open while the parent writes,
    // because its entry under /proc goes away with it.
    if (child == 0) {
        int const heldFd = ::open(held.c_str(), O_RDONLY);
        char const n = static_cast<char>(heldFd);
        char wait = 0;
        if (::write(ready[1], &n, 1) != 1 || ::read(done[0], &wait, 1) < 0)
            std::_Exit(1);
        std::_Exit(0);
    }
    char n = 0;
    ASSERT_EQ(::read(ready[0], &n, 1), 1);
    std::string const other = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(static_cast<int>(n));
    EXPECT_TRUE(writeThrough(other, newBytes)) << other;
    EXPECT_EQ(readFile(held), newBytes);
    // This byte lets the child leave its read and exit. Without it the waitpid that follows would
    // wait for a child that is itself waiting.
    EXPECT_EQ(::write(done[1], "x", 1), 1);
    ::waitpid(child, nullptr, 0);
    for (int end : {ready[0], ready[1], done[0], done[1]})
        ::close(end);
}

TEST(FileDataWriteStreamReplace, AFifoIsWrittenDirectlyAndStaysAFifo)
{
    TempDir dir;
    fs::path const fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader comes first: without one the stream's opening fails.
    int const reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    bool written = false;
    // The bytes exceed what the pipe holds, so writing and reading in one thread would block for
    // good. Reading may begin before the writer has opened the FIFO: on Linux, poll waits for a
    // first writer instead of reporting a hang-up.
    std::thread writer([&] { written = writeThrough(fifo.string(), pipeBytes); });
    // One byte more than written: reads on until the writer closes.
    std::string const received = receive(reader, pipeBytes.size() + 1);
    writer.join();
    ::close(reader);

    EXPECT_TRUE(written);
    // The sizes are compared first and the contents only as true or false, so that a failure does
    // not print 300000 bytes.
    EXPECT_EQ(received.size(), pipeBytes.size());
    EXPECT_TRUE(received == pipeBytes);
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
    EXPECT_EQ(namesIn(dir.path()), Names{"pipe"});
}

TEST(FileDataWriteStreamReplace, AFifoWithoutAReaderFailsAtOnce)
{
    // The child reports its errno as the exit code, and 255 stands for an opening that succeeded.
    // If the alarm fires, the child dies by a signal, which ExitedWithCode does not accept, so
    // waiting fails the test as well.
    for (bool const viaLink : {false, true}) {
        TempDir dir;
        fs::path const fifo = dir / "pipe";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fs::path const path = viaLink ? dir / "link" : fifo;
        if (viaLink)
            fs::create_symlink(fifo, path);
        // In a child, whose alarm ends a stream that waits for a reader.
        EXPECT_EXIT(
            {
                ::alarm(5);
                FileDataWriteStream stream(path.wstring().c_str(), 4096);
                bool const opened = stream.openForWrite();
                std::_Exit(opened ? 255 : errno);
            },
            testing::ExitedWithCode(ENXIO), "")
            << (viaLink ? "a link to a FIFO" : "a FIFO");
        EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
        EXPECT_EQ(namesIn(dir.path()), viaLink ? (Names{"link", "pipe"}) : Names{"pipe"});
    }
}

TEST(FileDataWriteStreamReplace, AFileWithAnotherHardLinkIsReplacedAtThePathAlone)
{
    TempDir dir;
    fs::path const path = dir / "document.json";
    plant(path, oldBytes, 0640);
    fs::create_hard_link(path, dir / "other.json");

    // Writing in place would show the new bytes under both names. Putting a new file at this path
    // changes one folder entry only, which is why the inodes must differ and the old file's link
    // count drops from 2 to 1.
    ASSERT_TRUE(writeThrough(path.string(), newBytes));
    EXPECT_EQ(readFile(path), newBytes);
    EXPECT_EQ(statOf(path).st_mode, S_IFREG | 0640);
    // The other name keeps the old file, which now has that name alone.
    EXPECT_EQ(readFile(dir / "other.json"), oldBytes);
    EXPECT_EQ(statOf(dir / "other.json").st_nlink, 1u);
    EXPECT_NE(statOf(path).st_ino, statOf(dir / "other.json").st_ino);
    EXPECT_EQ(namesIn(dir.path()), (Names{"document.json", "other.json"}));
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
    // In a read-only folder no temporary file can be made. In the second case the folder would
    // allow the replacement, since renaming over a file asks nothing of the file's own mode; the
    // refusal must come from the stream respecting 0444.
    Case const cases[] = {
        {"a read-only folder", 0555, 0640},
        {"a read-only file", 0755, 0444},
    };
    for (Case const &c : cases) {
        TempDir dir;
        fs::path const path = dir / "document.json";
        plant(path, oldBytes, c.fileMode);
        // The folder is closed to writing only after the file has been planted in it.
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);

        EXPECT_FALSE(writeThrough(path.string(), newBytes)) << c.what;
        EXPECT_EQ(readFile(path), oldBytes) << c.what;
        EXPECT_EQ(statOf(path).st_mode, S_IFREG | c.fileMode) << c.what;
        EXPECT_EQ(namesIn(dir.path()), Names{"document.json"}) << c.what;
    }
}

// A path that names one of the process's own descriptors is written through
// it: reopening the path would truncate or replace the file behind it, or
// give a deleted file a name again.
TEST(FileDataWriteStreamDescriptor, EveryNameOfADescriptorWritesThroughIt)
{
    struct Case {
        char const *what;
        char const *path; // see descriptorPath
        bool viaLink;     // written through a link with this text
    };
    Case const cases[] = {
        {"/dev/fd/N", "/dev/fd/N", false},
        {"/proc/self/fd/N", "/proc/self/fd/N", false},
        {"/proc/thread-self/fd/N", "/proc/thread-self/fd/N", false},
        {"/proc/PID/fd/N", "/proc/PID/fd/N", false},
        {"doubled slashes", "//dev//fd///N", false},
        {"\"./\" steps", "/proc/./self/./fd/./N", false},
        {"a link to /dev/fd/N", "/dev/fd/N", true},
        {"a link to /proc/self/fd/N", "/proc/self/fd/N", true},
        {"a relative link to /dev/fd/N", "UP/dev/fd/N", true},
    };
    for (Case const &c : cases) {
        for (bool const deleted : {false, true}) {
            std::string const what = std::string(c.what) + (deleted ? ", a deleted file" : ", a file opened to append");
            TempDir dir;
            fs::path const file = dir / "log";
            plant(file, oldBytes, 0600);
            // Opened for reading too, so that the test can read the bytes back through this
            // descriptor once the file has no name. O_APPEND makes writes land after oldBytes
            // wherever the offset stands.
            int const fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // Taken before the unlink, after which the path can no longer be examined.
            ino_t const inode = statOf(file).st_ino;
            Names names = deleted ? Names{} : Names{"log"};
            if (deleted) {
                ASSERT_EQ(::unlink(file.c_str()), 0);
            }
            std::string path = descriptorPath(c.path, fd, dir.path());
            if (c.viaLink) {
                fs::create_symlink(path, dir / "link");
                path = (dir / "link").string();
                names.insert("link");
            }

            EXPECT_TRUE(writeThrough(path, newBytes)) << what;
            ASSERT_TRUE(isOpen(fd)) << what;
            // There is room for one byte more than expected, so surplus output makes the
            // comparison fail instead of being cut off. A failed pread counts as no bytes.
            std::string bytes(oldBytes.size() + newBytes.size() + 1, '\0');
            ssize_t const n = ::pread(fd, &bytes[0], bytes.size(), 0);
            bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            EXPECT_TRUE(bytes == oldBytes + newBytes) << what << ": " << bytes.size() << " bytes";
            if (!deleted) {
                EXPECT_EQ(statOf(file).st_ino, inode) << what;
            }
            EXPECT_EQ(namesIn(dir.path()), names) << what;
            ::close(fd);
        }
    }
}

TEST(FileDataWriteStreamDescriptor, APipeTakesTheBytesThroughItsDescriptor)
{
    // A caller's descriptor may be non-blocking; the stream waits for room.
    for (bool const nonBlocking : {false, true}) {
        char const *const what = nonBlocking ? "a non-blocking pipe" : "a pipe";
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        if (nonBlocking) {
            // The flag is set on the open pipe end itself, which the stream writes to. Once the
            // pipe is full, a write there returns EAGAIN instead of blocking, and the stream has
            // to wait and go on without losing bytes.
            ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
        }
        bool written = false;
        std::thread writer([&] { written = writeThrough("/dev/fd/" + std::to_string(ends[1]), pipeBytes); });
        // Asks for exactly the expected size, unlike the FIFO test: this test keeps ends[1] open
        // itself, so the end of file would not come and one byte more would run into the time
        // limit.
        std::string const received = receive(ends[0], pipeBytes.size());
        // A writer still stuck on a full pipe gets EPIPE rather than hang.
        ::close(ends[0]);
        writer.join();

        EXPECT_TRUE(written) << what;
        EXPECT_EQ(received.size(), pipeBytes.size()) << what;
        EXPECT_TRUE(received == pipeBytes) << what;
        EXPECT_TRUE(isOpen(ends[1])) << what;
        ::close(ends[1]);
    }
}

TEST(FileDataWriteStreamDescriptor, TheStandardStreamsAppendThroughTheirDescriptors)
{
    struct Case {
        char const *path;
        int fd;
        bool viaLink;
    };
    Case const cases[] = {
        {"/dev/stdin", 0, false},
        {"/dev/stdout", 1, false},
        {"/dev/stderr", 2, false},
        {"/dev/stdout", 1, true},
    };
    // The child's exit code tells the steps apart: 3 when the descriptor could not be set up, 1
    // when the write failed, 2 when the stream closed a descriptor that is not its own, 0 when all
    // went well. Descriptor 0 is opened for writing as well, so the descriptor's access counts and
    // not the name stdin.
    for (Case const &c : cases) {
        std::string const what = std::string(c.viaLink ? "a link to " : "") + c.path;
        TempDir dir;
        fs::path const file = dir / "log";
        plant(file, oldBytes, 0600);
        ino_t const inode = statOf(file).st_ino;
        fs::path const path = c.viaLink ? dir / "link" : fs::path(c.path);
        if (c.viaLink)
            fs::create_symlink(c.path, path);
        // In a child, whose stream is the file, so that the test's own
        // output stays where it goes.
        EXPECT_EXIT(
            {
                int const fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
                if (fd < 0 || ::dup2(fd, c.fd) != c.fd)
                    std::_Exit(3);
                ::close(fd);
                bool const written = writeThrough(path, newBytes);
                std::_Exit(!written ? 1 : !isOpen(c.fd) ? 2 : 0);
            },
            testing::ExitedWithCode(0), "")
            << what;
        EXPECT_TRUE(readFile(file) == oldBytes + newBytes) << what;
        EXPECT_EQ(statOf(file).st_ino, inode) << what;
        EXPECT_EQ(namesIn(dir.path()), c.viaLink ? (Names{"link", "log"}) : Names{"log"}) << what;
    }
}

TEST(FileDataWriteStreamDescriptor, AClosedOrReadOnlyDescriptorFailsAndTouchesNothing)
{
    for (bool const readOnly : {false, true}) {
        TempDir dir;
        fs::path const file = dir / "log";
        plant(file, oldBytes, 0600);
        ino_t const inode = statOf(file).st_ino;
        int const fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // In the first round only the number is left, naming nothing; in the second the descriptor
        // is open but cannot be written to. Both must give EBADF.
        if (!readOnly)
            ::close(fd);
        for (char const *const form : {"/dev/fd/N", "/proc/self/fd/N"}) {
            std::string const what =
                std::string(readOnly ? "a read-only descriptor, " : "a closed descriptor, ") + form;
            FileDataWriteStream stream(fs::path(descriptorPath(form, fd, dir.path())).wstring().c_str(), 4096);
            bool const opened = stream.openForWrite();
            // errno is saved at once, because the checks and the text they build may change it.
            int const error = errno;
            EXPECT_FALSE(opened) << what;
            EXPECT_EQ(error, EBADF) << what;
            // A stream that failed to open must still answer these calls: nothing is written, and
            // the close reports failure.
            EXPECT_EQ(stream.write(newBytes.data(), newBytes.size()), 0u) << what;
            EXPECT_FALSE(stream.closeForWrite()) << what;
            // For the closed number this also shows that the stream left no descriptor of its own
            // open there; for the read-only one, that it did not close the caller's.
            EXPECT_EQ(isOpen(fd), readOnly) << what;
            EXPECT_EQ(readFile(file), oldBytes) << what;
            EXPECT_EQ(statOf(file).st_ino, inode) << what;
            EXPECT_EQ(namesIn(dir.path()), Names{"log"}) << what;
        }
        if (readOnly)
            ::close(fd);
    }
}
