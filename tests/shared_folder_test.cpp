// Saving among other users' files: in a sticky folder that anyone may write
// to, entries of a third user are neither followed, opened nor replaced; and
// a replaced file keeps its owner, or is not replaced. Planting entries of
// other users needs root. The stream runs in a child, as root or as another
// user, whose alarm ends a stream that waits for a FIFO's reader.

#include "FileTestSupport.h"

#include <vexocore/io/FileDataWriteStream.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using velmarin::quillmesh::core::io::FileDataWriteStream;
using namespace testsupport;

namespace {

// Users and a group that exist on no system in particular: ownership by
// number is all the stream looks at.
constexpr uid_t folderOwner = 12345;
constexpr uid_t otherUser = 23456;
constexpr uid_t realUser = 34567;
constexpr gid_t sharedGroup = 5000;

char const notRoot[] = "only root can give entries to other users and run as them";

// Who runs the stream: root stays root.
Writer const root{"root", 0, 0, {}};
Writer const other{"another user", otherUser, otherUser, {}};

struct Outcome {
    bool opened = false;
    int error = 0; // errno after a failed opening
    bool closed = false;
};

// Writes newBytes to `path` in a child running as `writer`, calling
// `beforeClose` between the writes and closing.
Outcome writeAs(Writer const &writer, fs::path const &path, std::function<void()> const &beforeClose = {})
{
    Outcome outcome;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return outcome;
    }
    int const finished = runAs(
        writer,
        [&] {
            FileDataWriteStream stream(path.wstring().c_str(), 4096);
            outcome.opened = stream.openForWrite();
            outcome.error = outcome.opened ? 0 : errno;
            if (outcome.opened) {
                bool const took = stream.write(newBytes.data(), newBytes.size()) == newBytes.size();
                if (beforeClose)
                    beforeClose();
                outcome.closed = stream.closeForWrite() && took;
            }
            return ::write(report[1], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome) ? 0 : 1;
        },
        10);
    // The child is gone: what it sent is all there is.
    ::close(report[1]);
    ssize_t const n = ::read(report[0], &outcome, sizeof outcome);
    ::close(report[0]);
    EXPECT_EQ(finished, 0) << "the writer did not finish";
    EXPECT_EQ(n, static_cast<ssize_t>(sizeof outcome)) << "no outcome from the writer";
    return outcome;
}

// The stream opened and closed when `error` is 0, or else failed to open
// with that errno.
void expectOutcome(Outcome const &outcome, int error, std::string const &what)
{
    EXPECT_EQ(outcome.opened, error == 0) << what;
    EXPECT_EQ(outcome.error, error) << what;
    EXPECT_EQ(outcome.closed, error == 0) << what;
}

void giveTo(fs::path const &path, uid_t owner)
{
    EXPECT_EQ(::fchownat(AT_FDCWD, path.c_str(), owner, owner, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// One kind of entry at the path, planted and checked: a link to a file in a
// folder of its own, a FIFO with a reader, a file, a device that takes bytes.
enum class Kind { link, fifo, file, device };
char const *const kindNames[] = {"a link", "a FIFO", "a file", "a device"};

class Entry {
public:
    Entry(Kind kind, fs::path path, uid_t owner)
        : m_kind(kind)
        , m_path(std::move(path))
    {
        switch (kind) {
        case Kind::link:
            plantFile(m_target / "document.json", 0, 0, 0644);
            EXPECT_EQ(::symlink((m_target / "document.json").c_str(), m_path.c_str()), 0);
            break;
        case Kind::fifo:
            EXPECT_EQ(::mkfifo(m_path.c_str(), 0666), 0);
            m_reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE(m_reader, 0);
            break;
        case Kind::file:
            plantFile(m_path, owner, owner, 0644);
            break;
        case Kind::device:
            EXPECT_EQ(::mknod(m_path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << "the null device";
            break;
        }
        giveTo(m_path, owner);
        m_before = statOf(m_path);
    }
    ~Entry()
    {
        if (m_reader >= 0)
            ::close(m_reader);
    }
    Entry(Entry const &) = delete;
    Entry &operator=(Entry const &) = delete;

    // The entry is as it was; `written` tells whether newBytes went where
    // the entry leads, or nothing did.
    void expect(bool written, std::string const &what)
    {
        struct stat const now = statOf(m_path);
        EXPECT_EQ(now.st_mode & S_IFMT, m_before.st_mode & S_IFMT) << what;
        EXPECT_EQ(now.st_uid, m_before.st_uid) << what;
        switch (m_kind) {
        case Kind::link:
            EXPECT_EQ(fs::read_symlink(m_path), m_target / "document.json") << what;
            EXPECT_EQ(readFile(m_target / "document.json"), written ? newBytes : oldBytes) << what;
            EXPECT_EQ(namesIn(m_target.path()), Names{"document.json"}) << what;
            break;
        case Kind::fifo:
            EXPECT_EQ(drain(m_reader), written ? newBytes : std::string()) << what;
            break;
        case Kind::file:
            EXPECT_EQ(readFile(m_path), written ? newBytes : oldBytes) << what;
            // A file replaced is a new one; a file refused is the same.
            EXPECT_EQ(now.st_ino == m_before.st_ino, !written) << what;
            break;
        case Kind::device:
            // The null device takes bytes without a trace: the outcome tells.
            EXPECT_EQ(now.st_rdev, m_before.st_rdev) << what;
            break;
        }
    }

private:
    Kind m_kind;
    fs::path m_path;
    Folder m_target{0, 0755};
    int m_reader = -1;
    struct stat m_before {};
};

} // namespace

TEST(SharedFolder, AnotherUsersEntryIsRefusedInASharedFolderAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << notRoot;
    struct Case {
        char const *what;
        mode_t folderMode; // of a folder that folderOwner owns
        uid_t entryOwner;
        bool refused;
    };
    Case const cases[] = {
        {"shared, another user's", 01777, otherUser, true},
        {"shared, the writer's own", 01777, 0, false},
        {"shared, the folder owner's", 01777, folderOwner, false},
        {"world-writable but not sticky", 0777, otherUser, false},
        {"sticky but writable only by its group", 01775, otherUser, false},
    };
    for (Case const &c : cases) {
        for (Kind const kind : {Kind::link, Kind::fifo, Kind::file, Kind::device}) {
            std::string const what = std::string(c.what) + ": " + kindNames[static_cast<int>(kind)];
            Folder const folder(folderOwner, c.folderMode);
            Entry entry(kind, folder / "document.json", c.entryOwner);

            expectOutcome(writeAs(root, folder / "document.json"), c.refused ? EACCES : 0, what);
            entry.expect(!c.refused, what);
            EXPECT_EQ(namesIn(folder.path()), Names{"document.json"}) << what;
        }
    }
}

TEST(SharedFolder, EveryLinkOfAChainIsJudgedInItsOwnFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << notRoot;
    struct Case {
        char const *what;
        uid_t firstOwner;  // a link in a folder only root may write to
        uid_t secondOwner; // the link it points to, in a shared folder
        bool refused;
    };
    Case const cases[] = {
        {"the writer's link to another user's link in a shared folder", 0, otherUser, true},
        {"another user's link, in a private folder, to the writer's in a shared folder", otherUser, 0, false},
    };
    for (Case const &c : cases) {
        Folder const plain(0, 0755);
        Folder const shared(folderOwner, 01777);
        Entry second(Kind::link, shared / "document.json", c.secondOwner);
        ASSERT_EQ(::symlink((shared / "document.json").c_str(), (plain / "document.json").c_str()), 0);
        giveTo(plain / "document.json", c.firstOwner);

        expectOutcome(writeAs(root, plain / "document.json"), c.refused ? EACCES : 0, c.what);
        second.expect(!c.refused, c.what);
        EXPECT_EQ(fs::read_symlink(plain / "document.json"), shared / "document.json") << c.what;
        EXPECT_EQ(namesIn(plain.path()), Names{"document.json"}) << c.what;
        EXPECT_EQ(namesIn(shared.path()), Names{"document.json"}) << c.what;
    }
}

// A link that stands for a folder on the way is judged as a link at the end
// is: another user's, in a shared folder, leads nowhere.
TEST(SharedFolder, ALinkToAFolderOnTheWayIsJudgedToo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << notRoot;
    struct Case {
        char const *what;
        uid_t linkOwner;
        bool refused;
    };
    Case const cases[] = {
        {"another user's link to a folder", otherUser, true},
        {"the folder owner's link to a folder", folderOwner, false},
    };
    for (Case const &c : cases) {
        Folder const shared(folderOwner, 01777);
        Folder const hidden(0, 0700);
        plantFile(hidden / "document.json", 0, 0, 0600);
        ASSERT_EQ(::symlink(hidden.path().c_str(), (shared / "d").c_str()), 0);
        giveTo(shared / "d", c.linkOwner);

        expectOutcome(writeAs(root, shared / "d" / "document.json"), c.refused ? EACCES : 0, c.what);
        EXPECT_EQ(readFile(hidden / "document.json"), c.refused ? oldBytes : newBytes) << c.what;
        EXPECT_EQ(namesIn(hidden.path()), Names{"document.json"}) << c.what;
        EXPECT_EQ(namesIn(shared.path()), Names{"d"}) << c.what;
    }
}

// The user that counts is the effective one, as for the system's own checks
// of permission.
TEST(SharedFolder, TheWritersEffectiveUserDecides)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << notRoot;
    struct Case {
        char const *what;
        uid_t linkOwner;
        bool refused;
    };
    Case const cases[] = {
        {"a link of the effective user", otherUser, false},
        {"a link of the folder's owner", 0, false},
        {"a link of the real user", realUser, true},
    };
    Writer const writer{"the effective user", otherUser, otherUser, {}, realUser};
    for (Case const &c : cases) {
        Folder const shared(0, 01777);
        // The file the link leads to, in a folder of the writer's own.
        Folder const own(otherUser, 0755);
        plantFile(own / "document.json", otherUser, otherUser, 0644);
        ASSERT_EQ(::symlink((own / "document.json").c_str(), (shared / "document.json").c_str()), 0);
        giveTo(shared / "document.json", c.linkOwner);

        expectOutcome(writeAs(writer, shared / "document.json"), c.refused ? EACCES : 0, c.what);
        EXPECT_EQ(readFile(own / "document.json"), c.refused ? oldBytes : newBytes) << c.what;
        EXPECT_EQ(namesIn(own.path()), Names{"document.json"}) << c.what;
        EXPECT_TRUE(fs::is_symlink(shared / "document.json")) << c.what;
        EXPECT_EQ(namesIn(shared.path()), Names{"document.json"}) << c.what;
    }
}

// A name that was free when opening may be taken before the close; the new
// file then replaces only what opening would have replaced.
// A link that takes the name while the document is written is never
// replaced: opening would have followed it, and commit cannot follow it
// safely any more. Another user's is refused as opening refuses it.
TEST(SharedFolder, AnEntryPlantedWhileWritingIsNeverReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << notRoot;
    struct Case {
        char const *what;
        uid_t owner; // of the link planted
    };
    Case const cases[] = {
        {"another user's link", otherUser},
        {"the folder owner's link", folderOwner},
    };
    for (Case const &c : cases) {
        Folder const shared(folderOwner, 01777);
        Folder const target(0, 0755);
        plantFile(target / "secret", 0, 0, 0644);
        fs::path const path = shared / "document.json";
        Outcome const outcome = writeAs(root, path, [&] {
            if (::symlink((target / "secret").c_str(), path.c_str()) != 0
                || ::fchownat(AT_FDCWD, path.c_str(), c.owner, c.owner, AT_SYMLINK_NOFOLLOW) != 0)
                ::_exit(2);
        });
        EXPECT_TRUE(outcome.opened) << c.what;
        EXPECT_FALSE(outcome.closed) << c.what;
        EXPECT_TRUE(fs::is_symlink(path) && fs::read_symlink(path) == target / "secret") << c.what;
        EXPECT_EQ(readFile(target / "secret"), oldBytes) << c.what;
        EXPECT_EQ(namesIn(target.path()), Names{"secret"}) << c.what;
        EXPECT_EQ(namesIn(shared.path()), Names{"document.json"}) << c.what;
    }
}

// A pipe without a reader fails at once wherever it is, and an untrusted one
// is refused before it is opened.
TEST(SharedFolder, AFifoWithoutAReaderFailsAtOnceAndAnotherUsersIsRefusedFirst)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << notRoot;
    struct Case {
        char const *what;
        uid_t owner;
        int error;
    };
    Case const cases[] = {
        {"the writer's FIFO", otherUser, ENXIO},
        {"the folder owner's FIFO", 0, ENXIO},
        {"a third user's FIFO", realUser, EACCES},
    };
    for (Case const &c : cases) {
        Folder const shared(0, 01777);
        fs::path const path = shared / "pipe";
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0) << "beyond the umask";
        giveTo(path, c.owner);

        expectOutcome(writeAs(other, path), c.error, c.what);
        EXPECT_TRUE(S_ISFIFO(statOf(path).st_mode)) << c.what;
        EXPECT_EQ(namesIn(shared.path()), Names{"pipe"}) << c.what;
    }
}

// A replacement keeps the file's owner, and its group where the writer may
// give it; one that would take the file from its owner is refused.
TEST(SharedFolder, AReplacementKeepsItsOwnerAndItsGroupWhereItMay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << notRoot;
    struct Case {
        char const *what;
        uid_t fileOwner;
        mode_t mode;
        std::vector<gid_t> writerGroups;
        bool replaced;
        gid_t groupAfter;
    };
    Case const cases[] = {
        {"another user's file, writable by the writer's group", folderOwner, 0660, {sharedGroup}, false, sharedGroup},
        {"the writer's file, in a group it is not in", otherUser, 0640, {}, true, otherUser},
        {"the writer's file, in a group it is in", otherUser, 0640, {sharedGroup}, true, sharedGroup},
    };
    for (Case const &c : cases) {
        // The writer's own folder, where it may make and rename files.
        Folder const folder(otherUser, 0755);
        fs::path const path = folder / "document.json";
        plantFile(path, c.fileOwner, sharedGroup, c.mode);
        struct stat const before = statOf(path);

        expectOutcome(writeAs({"the writer", otherUser, otherUser, c.writerGroups}, path), c.replaced ? 0 : EPERM,
                      c.what);
        struct stat const after = statOf(path);
        EXPECT_EQ(readFile(path), c.replaced ? newBytes : oldBytes) << c.what;
        EXPECT_EQ(after.st_ino == before.st_ino, !c.replaced) << c.what;
        EXPECT_EQ(after.st_mode, S_IFREG | c.mode) << c.what;
        EXPECT_EQ(after.st_uid, c.fileOwner) << c.what;
        EXPECT_EQ(after.st_gid, c.groupAfter) << c.what;
        EXPECT_EQ(namesIn(folder.path()), Names{"document.json"}) << c.what;
    }
}
