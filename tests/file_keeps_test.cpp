// What a replaced file keeps besides its bytes, mode and owner: its access
// list, extended attributes and inode flags, each saved by its owner and by
// root and then read back with getfacl, getfattr and lsattr and tried as the
// users it names. And the corners of a save: a set-group-id file whose
// owner left its group, append-only folders, folders that may be written
// but not read, descriptor paths with a trailing slash, syncs that fail.
// Giving files to other users and acting as them needs root; run as another
// user, the cases that user can set up for itself run.

#include "FileTestSupport.h"
#include "SystemCallFaults.h"

#include <designdescription/DesignDescription.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace dd = velmarin::quillmesh::designdescription;
namespace faults = systemcallfaults;
using namespace testsupport;

namespace {

// The attribute calls of the library, refused on request as a file system
// that takes no such attribute refuses them.
std::atomic<char const *> refusedPrefix{nullptr};
std::atomic<int> refusedError{0};
// And listing them fails with this errno, where it is not 0.
std::atomic<int> listError{0};
// And this many answers to "how long is it" (a call without a buffer) come
// out a byte short, as when the list or the value grew right after.
std::atomic<int> shortLists{0};
std::atomic<int> shortValues{0};

ssize_t shortened(ssize_t size, std::atomic<int> &shortAnswers)
{
    if (size > 0 && shortAnswers.load() > 0) {
        --shortAnswers;
        return size - 1;
    }
    return size;
}

} // namespace

extern "C" ssize_t flistxattr(int fd, char *names, size_t size)
{
    using Real = ssize_t (*)(int, char *, size_t);
    static auto const real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "flistxattr"));
    if (listError.load() != 0) {
        errno = listError.load();
        return -1;
    }
    ssize_t const n = real(fd, names, size);
    return size == 0 ? shortened(n, shortLists) : n;
}

extern "C" ssize_t fgetxattr(int fd, char const *name, void *value, size_t size)
{
    using Real = ssize_t (*)(int, char const *, void *, size_t);
    static auto const real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fgetxattr"));
    ssize_t const n = real(fd, name, value, size);
    return size == 0 ? shortened(n, shortValues) : n;
}

extern "C" int fsetxattr(int fd, char const *name, void const *value, size_t size, int flags)
{
    using Real = int (*)(int, char const *, void const *, size_t, int);
    static auto const real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsetxattr"));
    char const *const prefix = refusedPrefix.load();
    if (prefix != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0) {
        errno = refusedError.load();
        return -1;
    }
    return real(fd, name, value, size, flags);
}

namespace {

// Users and groups that exist on no system in particular.
constexpr uid_t owner = 12345;
constexpr gid_t projectGroup = 5000; // the owner is in it
constexpr gid_t leftGroup = 5001;    // the owner has left it
constexpr uid_t namedUser = 47001;   // named in the access list
constexpr uid_t groupMember = 47002; // in projectGroup, not named

bool isRoot()
{
    return ::geteuid() == 0;
}

char const notRoot[] = "only root can set files up for other users and act as them";

dd::DesignDescription &description()
{
    static dd::DesignDescription saved;
    static bool const named = [] {
        saved.id("saved").name("kept");
        return true;
    }();
    (void)named;
    return saved;
}

std::string const &savedBytes()
{
    static std::string const bytes = write(description());
    return bytes;
}

// toJson's outcome: 0, or the errno after a false.
int save(fs::path const &path)
{
    errno = 0;
    if (description().toJson(path.c_str()))
        return 0;
    return errno != 0 ? errno : EIO;
}

int saveAs(Writer const &writer, fs::path const &path, bool noUnnamedFiles = false)
{
    return runAs(writer, [&] {
        faults::Plan plan;
        plan.noUnnamedFiles = noUnnamedFiles;
        faults::arm(plan);
        int const outcome = save(path);
        faults::disarm();
        return outcome;
    });
}

// What a command prints, with its errors; the test fails when it cannot run
// or fails.
std::string commandOutput(std::string const &command)
{
    std::string output;
    FILE *const pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << command << ": " << std::strerror(errno);
        return output;
    }
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    int const status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << command << " failed (install acl, attr and e2fsprogs: scripts/setup): " << output;
    return output;
}

std::string quoted(fs::path const &path)
{
    return "'" + path.string() + "'";
}

bool hasLine(std::string const &text, std::string const &line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The access list as getfacl prints it, ids as numbers, without the header.
std::string accessList(fs::path const &path)
{
    return commandOutput("getfacl --omit-header --numeric --absolute-names " + quoted(path));
}

// Every extended attribute as getfattr prints it, as text.
std::string attributes(fs::path const &path)
{
    return commandOutput("getfattr --absolute-names --dump --match=- --encoding=text " + quoted(path));
}

// lsattr's flag letters.
std::string flagLetters(fs::path const &path)
{
    std::string const line = commandOutput("lsattr -d " + quoted(path));
    return line.substr(0, line.find(' '));
}

int inodeFlags(fs::path const &path)
{
    int flags = -1;
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    EXPECT_TRUE(fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) << path << ": " << std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    return flags;
}

// Sets or clears one inode flag; the errno of a failure.
int changeFlag(fs::path const &path, int flag, bool on)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int flags = 0;
    int error = fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ? errno : 0;
    flags = on ? flags | flag : flags & ~flag;
    if (error == 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
        error = errno;
    if (fd >= 0)
        ::close(fd);
    return error;
}

// The value of an attribute as the kernel gives it, or "" when it is absent.
std::string attributeValue(fs::path const &path, char const *name)
{
    char value[256];
    ssize_t const n = ::getxattr(path.c_str(), name, value, sizeof value);
    EXPECT_TRUE(n >= 0 || errno == ENODATA) << path << " " << name << ": " << std::strerror(errno);
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

// A Folder that a test may make append-only: the flag is cleared before
// it goes.
class FolderWithFlags : public Folder {
public:
    using Folder::Folder;
    ~FolderWithFlags()
    {
        if (m_appendOnly)
            changeFlag(path(), FS_APPEND_FL, false);
    }
    FolderWithFlags(FolderWithFlags const &) = delete;
    FolderWithFlags &operator=(FolderWithFlags const &) = delete;
    int makeAppendOnly()
    {
        m_appendOnly = true;
        return changeFlag(path(), FS_APPEND_FL, true);
    }

private:
    bool m_appendOnly = false;
};

// The errno of opening the file with `flags` as the user given, 0 when it
// opens.
int openErrorAs(Writer const &user, fs::path const &path, int flags)
{
    return runAs(user, [&] {
        int const fd = ::open(path.c_str(), flags | O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    });
}

// What the old file has, one property a case, and all at once.
enum class Has {
    accessList,              // a named user and a mask
    userAttribute,           // user.origin
    userAttributeUnreadable, // the same, of a file its owner may not read
    trustedAttribute,        // trusted.origin, which only root sees
    securityLabel,           // security.origin, which only root may set
    noDumpFlag,
    leftGroupSetgid, // 02775, in a group its owner left
    nothingInAFolderWithADefaultList,
    everythingTheOwnerSets,
};

// Gives the file the property; false when this user cannot.
bool give(Has has, fs::path const &path, fs::path const &folder)
{
    std::string const file = quoted(path);
    switch (has) {
    case Has::accessList:
        commandOutput("setfacl -m u:" + std::to_string(namedUser) + ":rw,m::rw " + file);
        return true;
    case Has::userAttribute:
        commandOutput("setfattr -n user.origin -v kept " + file);
        return true;
    case Has::userAttributeUnreadable:
        give(Has::userAttribute, path, folder);
        return ::chmod(path.c_str(), 0200) == 0;
    case Has::trustedAttribute:
    case Has::securityLabel:
        if (!isRoot())
            return false;
        commandOutput(std::string("setfattr -n ") + (has == Has::trustedAttribute ? "trusted" : "security")
                      + ".origin -v kept " + file);
        return true;
    case Has::noDumpFlag:
        commandOutput("chattr +d " + file);
        return true;
    case Has::leftGroupSetgid:
        return isRoot() && ::chmod(path.c_str(), 02775) == 0;
    case Has::nothingInAFolderWithADefaultList:
        commandOutput("setfacl -d -m u:" + std::to_string(namedUser) + ":rw " + quoted(folder));
        return true;
    case Has::everythingTheOwnerSets:
        for (Has const each : {Has::accessList, Has::userAttribute, Has::noDumpFlag})
            give(each, path, folder);
        return true;
    }
    return false;
}

} // namespace

TEST(FileKeeps, WhatTheOldFileHadIsKeptOrTheSaveIsRefused)
{
    struct Case {
        char const *what;
        Has has;
        gid_t group;      // of the old file
        int ownerError;   // of the owner's save: 0 or the errno
        bool keptByOwner; // the property, after the owner's save
    };
    Case const cases[] = {
        {"an access list with a named user and a mask", Has::accessList, projectGroup, 0, true},
        {"a user.* attribute", Has::userAttribute, projectGroup, 0, true},
        // Only information, which the owner cannot read: lost.
        {"a user.* attribute of a write-only file", Has::userAttributeUnreadable, projectGroup, 0, false},
        // The owner cannot see it: it is lost, as the README says.
        {"a trusted.* attribute", Has::trustedAttribute, projectGroup, 0, false},
        // The owner may not set it: the save is refused.
        {"a security.* label", Has::securityLabel, projectGroup, EPERM, false},
        {"the nodump flag", Has::noDumpFlag, projectGroup, 0, true},
        {"setgid, in a group its owner left", Has::leftGroupSetgid, leftGroup, EPERM, false},
        {"no access list, in a folder with a default list", Has::nothingInAFolderWithADefaultList, projectGroup, 0,
         true},
        {"an access list, a user.* attribute and nodump", Has::everythingTheOwnerSets, projectGroup, 0, true},
    };
    Writer const self{"this user", ::geteuid(), ::getegid(), {}};
    Writer const fileOwner{"the owner", owner, owner, {projectGroup}};
    Writer const root{"root", 0, 0, {}};
    std::vector<Writer> const writers = isRoot() ? std::vector<Writer>{fileOwner, root} : std::vector<Writer>{self};
    Writer const named{"the named user", namedUser, namedUser, {}};
    Writer const member{"a member of the group", groupMember, groupMember, {projectGroup}};

    for (Case const &c : cases) {
        for (Writer const &writer : writers) {
            std::string const what = std::string(c.what) + ", saved by " + writer.what;
            uid_t const uid = isRoot() ? owner : ::geteuid();
            Folder const folder(uid, 0755);
            fs::path const path = folder / "document.json";
            plantFile(path, uid, isRoot() ? c.group : ::getegid(), 0640);
            if (!give(c.has, path, folder.path())) {
                std::printf("skipped: %s needs root\n", what.c_str());
                continue;
            }
            struct stat const before = statOf(path);
            std::string const aclBefore = accessList(path);
            std::string const attributesBefore = attributes(path);

            bool const byOwner = writer.uid != 0;
            int const expected = byOwner ? c.ownerError : 0;
            int const outcome = saveAs(writer, path);
            EXPECT_EQ(outcome, expected) << what;
            if (outcome != expected)
                continue;
            struct stat const after = statOf(path);
            EXPECT_EQ(after.st_ino == before.st_ino, expected != 0) << what;
            EXPECT_EQ(after.st_mode, before.st_mode) << what;
            EXPECT_EQ(after.st_uid, before.st_uid) << what;
            EXPECT_EQ(after.st_gid, before.st_gid) << what;
            // What follows reads the file, which its owner may then do.
            if (c.has == Has::userAttributeUnreadable) {
                EXPECT_EQ(::chmod(path.c_str(), 0600), 0) << what;
            }
            EXPECT_EQ(readFile(path), expected == 0 ? savedBytes() : oldBytes) << what;
            EXPECT_EQ(namesIn(folder.path()), Names{"document.json"}) << what;
            if (expected != 0)
                continue;

            // Read back by the commands, and by the kernel.
            bool const kept = !byOwner || c.keptByOwner;
            std::string const acl = accessList(path);
            std::string const attrs = attributes(path);
            switch (c.has) {
            case Has::accessList:
            case Has::everythingTheOwnerSets:
                EXPECT_EQ(acl, aclBefore) << what;
                EXPECT_TRUE(hasLine(acl, "user:" + std::to_string(namedUser) + ":rw-")) << what << "\n" << acl;
                EXPECT_TRUE(hasLine(acl, "group::r--")) << what << "\n" << acl;
                EXPECT_TRUE(hasLine(acl, "mask::rw-")) << what << "\n" << acl;
                if (isRoot()) {
                    EXPECT_EQ(openErrorAs(named, path, O_RDWR), 0) << what;
                    EXPECT_EQ(openErrorAs(member, path, O_RDONLY), 0) << what;
                    EXPECT_EQ(openErrorAs(member, path, O_WRONLY), EACCES) << what;
                }
                if (c.has == Has::accessList)
                    break;
                EXPECT_EQ(attrs, attributesBefore) << what;
                EXPECT_NE(flagLetters(path).find('d'), std::string::npos) << what;
                break;
            case Has::userAttribute:
            case Has::userAttributeUnreadable:
            case Has::trustedAttribute:
            case Has::securityLabel: {
                char const *const name = c.has == Has::trustedAttribute ? "trusted.origin"
                    : c.has == Has::securityLabel                       ? "security.origin"
                                                                        : "user.origin";
                EXPECT_EQ(attrs.find(std::string(name) + "=\"kept\"") != std::string::npos, kept) << what << attrs;
                EXPECT_EQ(attributeValue(path, name), kept ? "kept" : "") << what;
                break;
            }
            case Has::noDumpFlag:
                EXPECT_NE(flagLetters(path).find('d'), std::string::npos) << what;
                EXPECT_NE(inodeFlags(path) & FS_NODUMP_FL, 0) << what;
                break;
            case Has::leftGroupSetgid:
                // Root keeps the group and the bit: the mode and group
                // compared above.
                break;
            case Has::nothingInAFolderWithADefaultList:
                // The folder's list is for new files: the replacement has
                // none, as the old file had none.
                EXPECT_EQ(acl, aclBefore) << what;
                EXPECT_FALSE(hasLine(acl, "user:" + std::to_string(namedUser) + ":rw-")) << what << "\n" << acl;
                EXPECT_EQ(attributeValue(path, "system.posix_acl_access"), "") << what;
                if (isRoot()) {
                    EXPECT_EQ(openErrorAs(named, path, O_WRONLY), EACCES) << what;
                }
                break;
            }
        }
    }
}

// What the new file cannot take: an attribute that decides access refuses
// the save; one that only holds information is left out.
TEST(FileKeeps, AnAttributeTheNewFileRefusesFailsTheSaveOnlyWhereItDecidesAccess)
{
    struct Case {
        char const *what;
        char const *name; // set on the old file
        char const *refused;
        int error;
        bool saved;
    };
    Case const cases[] = {
        {"the access list, not supported", "system.posix_acl_access", "system.posix_acl_access", EOPNOTSUPP, false},
        {"the access list, no room", "system.posix_acl_access", "system.", ENOSPC, false},
        {"a security.* label", "security.origin", "security.", EPERM, false},
        {"a user.* attribute, not supported", "user.origin", "user.", EOPNOTSUPP, true},
        {"a user.* attribute, no room", "user.origin", "user.", ENOSPC, true},
        {"a trusted.* attribute", "trusted.origin", "trusted.", EOPNOTSUPP, true},
    };
    for (Case const &c : cases) {
        bool const privileged = std::strncmp(c.name, "user.", 5) != 0 && std::strncmp(c.name, "system.", 7) != 0;
        if (privileged && !isRoot()) {
            std::printf("skipped: %s needs root\n", c.what);
            continue;
        }
        TempDir const dir;
        fs::path const path = dir / "document.json";
        plantFile(path, ::geteuid(), ::getegid(), 0640);
        if (std::strcmp(c.name, "system.posix_acl_access") == 0)
            give(Has::accessList, path, dir.path());
        else
            commandOutput(std::string("setfattr -n ") + c.name + " -v kept " + quoted(path));
        struct stat const before = statOf(path);
        std::string const attributesBefore = attributes(path);

        refusedPrefix = c.refused;
        refusedError = c.error;
        int const outcome = save(path);
        refusedPrefix = nullptr;

        EXPECT_EQ(outcome, c.saved ? 0 : c.error) << c.what;
        EXPECT_EQ(readFile(path), c.saved ? savedBytes() : oldBytes) << c.what;
        EXPECT_EQ(statOf(path).st_ino == before.st_ino, !c.saved) << c.what;
        EXPECT_EQ(statOf(path).st_mode, before.st_mode) << c.what;
        EXPECT_EQ(namesIn(dir.path()), Names{"document.json"}) << c.what;
        // Left as it was, or saved without the attribute.
        std::string const after = attributes(path);
        EXPECT_EQ(after == attributesBefore, !c.saved) << c.what << "\n" << after;
        EXPECT_EQ(attributeValue(path, c.name).empty(), c.saved) << c.what;
    }
}

// Where what the old file has cannot be listed, whether it has an access list
// cannot be told, and it is not replaced; a file system that keeps no
// attributes has none to lose.
TEST(FileKeeps, AFileWhoseAttributesCannotBeListedIsNotReplaced)
{
    struct Case {
        char const *what;
        int error;
        bool saved;
    };
    Case const cases[] = {
        {"an I/O error", EIO, false},
        {"no attributes on this file system", EOPNOTSUPP, true},
    };
    for (Case const &c : cases) {
        TempDir const dir;
        fs::path const path = dir / "document.json";
        plantFile(path, ::geteuid(), ::getegid(), 0640);
        listError = c.error;
        int const outcome = save(path);
        listError = 0;

        EXPECT_EQ(outcome, c.saved ? 0 : c.error) << c.what;
        EXPECT_EQ(readFile(path), c.saved ? savedBytes() : oldBytes) << c.what;
        EXPECT_EQ(namesIn(dir.path()), Names{"document.json"}) << c.what;
    }
}

// A list or a value that grew between asking its length and reading it is
// asked for again, as often as it grows, and kept whole.
TEST(FileKeeps, AListOrAValueThatGrowsWhileItIsReadIsReadAgain)
{
    struct Case {
        char const *what;
        int shortLists;
        int shortValues;
    };
    Case const cases[] = {
        {"the list, once", 1, 0},
        {"the values, once each", 0, 2},
        {"the list twice and the values three times", 2, 3},
    };
    for (Case const &c : cases) {
        TempDir const dir;
        fs::path const path = dir / "document.json";
        plantFile(path, ::geteuid(), ::getegid(), 0640);
        give(Has::accessList, path, dir.path());
        give(Has::userAttribute, path, dir.path());
        std::string const aclBefore = accessList(path);
        shortLists = c.shortLists;
        shortValues = c.shortValues;
        int const outcome = save(path);
        int const listsLeft = shortLists.exchange(0);
        int const valuesLeft = shortValues.exchange(0);

        EXPECT_EQ(listsLeft, 0) << c.what << ": not every short list was asked for";
        EXPECT_EQ(valuesLeft, 0) << c.what << ": not every short value was asked for";
        EXPECT_EQ(outcome, 0) << c.what;
        EXPECT_EQ(readFile(path), savedBytes()) << c.what;
        EXPECT_EQ(accessList(path), aclBefore) << c.what;
        EXPECT_EQ(attributeValue(path, "user.origin"), "kept") << c.what;
    }
}

// A file that another process holds a lease on is read without waiting for
// the lease to be given up, and keeps what it has.
TEST(FileKeeps, AFileUnderALeaseIsSavedWithoutWaitingAndKeepsItsAttributes)
{
    TempDir const dir;
    fs::path const path = dir / "document.json";
    plantFile(path, ::geteuid(), ::getegid(), 0644);
    give(Has::userAttribute, path, dir.path());
    // The holder is told to give the lease up by SIGIO, which would end the
    // test.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGIO, &ignore, &before), 0);
    int const holder = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    int const leased = ::fcntl(holder, F_SETLEASE, F_WRLCK);
    int const error = errno;
    int const outcome = leased == 0 ? save(path) : -1;
    ::fcntl(holder, F_SETLEASE, F_UNLCK);
    ::close(holder);
    ::sigaction(SIGIO, &before, nullptr);
    if (leased != 0)
        GTEST_SKIP() << "this file system gives no lease: " << std::strerror(error);

    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(readFile(path), savedBytes());
    EXPECT_EQ(attributeValue(path, "user.origin"), "kept");
    EXPECT_EQ(namesIn(dir.path()), Names{"document.json"});
}

// A set-id bit whose meaning would change is refused; the owner of a file
// that is append-only or immutable, or in an append-only folder, is refused
// before anything is made, and no file is left that nobody could remove.
TEST(FileKeeps, AppendOnlyPlacesAreRefusedOrWrittenWithoutATemporaryName)
{
    if (!isRoot())
        GTEST_SKIP() << "only root can make a file or folder append-only";
    struct Case {
        char const *what;
        bool existing;
        bool noUnnamedFiles;
        int fileFlag;   // of the old file
        int folderFlag; // of its folder
        int error;
    };
    Case const cases[] = {
        {"a new file in an append-only folder", false, false, 0, FS_APPEND_FL, 0},
        {"a new file in an append-only folder, named temporary file", false, true, 0, FS_APPEND_FL, EPERM},
        {"a file in an append-only folder", true, false, 0, FS_APPEND_FL, EPERM},
        {"a file in an append-only folder, named temporary file", true, true, 0, FS_APPEND_FL, EPERM},
        {"an append-only file, named temporary file", true, true, FS_APPEND_FL, 0, EPERM},
        {"an immutable file", true, false, FS_IMMUTABLE_FL, 0, EPERM},
    };
    Writer const root{"root", 0, 0, {}};
    for (Case const &c : cases) {
        FolderWithFlags folder(0, 0755);
        fs::path const path = folder / "document.json";
        if (c.existing)
            plantFile(path, 0, 0, 0644);
        ASSERT_EQ(c.fileFlag == 0 ? 0 : changeFlag(path, c.fileFlag, true), 0) << c.what;
        ASSERT_EQ(c.folderFlag == 0 ? 0 : folder.makeAppendOnly(), 0) << c.what;
        if (c.folderFlag != 0) {
            EXPECT_NE(flagLetters(folder.path()).find('a'), std::string::npos) << c.what;
        }

        EXPECT_EQ(saveAs(root, path, c.noUnnamedFiles), c.error) << c.what;
        if (c.fileFlag != 0) {
            EXPECT_EQ(changeFlag(path, c.fileFlag, false), 0) << c.what;
        }
        EXPECT_EQ(namesIn(folder.path()), (c.existing || c.error == 0 ? Names{"document.json"} : Names{})) << c.what;
        if (c.existing || c.error == 0) {
            EXPECT_EQ(readFile(path), c.error == 0 ? savedBytes() : oldBytes) << c.what;
        }
    }
}

// A folder that may be written and entered but not read takes a save, as
// it takes `echo > file`. Its sync cannot be had: the file's own sync comes
// after it takes its name.
TEST(FileKeeps, AFolderThatMayBeWrittenButNotReadTakesTheSave)
{
    struct Case {
        char const *what;
        mode_t mode;
        bool existing;
        bool noUnnamedFiles;
    };
    Case const cases[] = {
        {"a new file in a 0333 folder", 0333, false, false},
        {"a file in a 0333 folder", 0333, true, false},
        {"a file in a 0333 folder, named temporary file", 0333, true, true},
        {"a new file in a 1733 drop box", 01733, false, false},
        {"a file in a 1733 drop box, named temporary file", 01733, true, true},
    };
    Writer const writer{"the owner", isRoot() ? owner : ::geteuid(), isRoot() ? owner : ::getegid(), {}};
    for (Case const &c : cases) {
        // A drop box is another's: root's where the test may give it.
        Folder folder(c.mode == 01733 ? 0 : writer.uid, 0755);
        fs::path const path = folder / "document.json";
        if (c.existing)
            plantFile(path, writer.uid, writer.gid, 0644);
        ASSERT_EQ(::chmod(folder.path().c_str(), c.mode), 0) << c.what;

        std::vector<std::string> calls;
        int const outcome = runAs(writer, [&] {
            faults::Plan plan;
            plan.noUnnamedFiles = c.noUnnamedFiles;
            faults::arm(plan);
            int const result = save(path);
            calls = faults::disarm();
            // The last sync is the file's, after it took its name.
            auto const placed = std::find_if(calls.rbegin(), calls.rend(), [](std::string const &call) {
                return call == "renameat" || call == "renameat2" || call == "linkat";
            });
            auto const synced = std::find(calls.rbegin(), calls.rend(), "fsync");
            return result != 0 ? result : synced < placed ? 0 : 200;
        });
        EXPECT_EQ(outcome, 0) << c.what << (outcome == 200 ? ": no sync after the name was taken" : "");
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
        EXPECT_EQ(readFile(path), savedBytes()) << c.what;
        EXPECT_EQ(statOf(path).st_uid, writer.uid) << c.what;
        EXPECT_EQ(namesIn(folder.path()), Names{"document.json"}) << c.what;
    }
}

// A descriptor path with a slash after it names a folder, which no
// descriptor is: refused as the kernel refuses it, and nothing is written.
TEST(FileKeeps, ADescriptorPathWithATrailingSlashIsNoFolder)
{
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
    std::string const n = std::to_string(pipe[1]);
    // Standard output is the pipe while the test writes.
    int const savedOut = ::dup(1);
    ASSERT_GE(savedOut, 0);
    ASSERT_EQ(::dup2(pipe[1], 1), 1);
    struct Case {
        std::string path;
        int error;
    };
    Case const cases[] = {
        {"/dev/stdout/", ENOTDIR},
        {"/dev/stdout/.", ENOTDIR},
        {"/dev/stdout//", ENOTDIR},
        {"/proc/self/fd/1/", ENOTDIR},
        {"/dev/fd/" + n + "/", ENOTDIR},
        {"/proc/self/fd/" + n + "/", ENOTDIR},
        // Without the slash, the pipe takes the document.
        {"/proc/self/fd/" + n, 0},
    };
    std::vector<std::pair<std::string, int>> outcomes;
    std::vector<std::string> received;
    for (Case const &c : cases) {
        outcomes.emplace_back(c.path, save(c.path));
        received.push_back(drain(pipe[0]));
    }
    ::dup2(savedOut, 1);
    ::close(savedOut);
    ::close(pipe[0]);
    ::close(pipe[1]);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].second, cases[i].error) << cases[i].path;
        EXPECT_EQ(received[i], cases[i].error == 0 ? savedBytes() : std::string()) << cases[i].path;
    }
}

// EINVAL and EROFS from a sync mean "nothing to sync" for pipes and devices
// alone: from a regular file or a folder they mean the bytes or the name
// are not on disk.
TEST(FileKeeps, ASyncThatFailsWithEinvalOrErofsFailsTheSaveButForPipesAndDevices)
{
    enum class Target { existingFile, newFile, fifo, device, descriptorOfAFile };
    struct Case {
        char const *what;
        Target target;
        bool lastSync; // the folder's, else the first (the file's)
        int error;
        bool saved;
        // The file afterwards: "old", "new", "none", or "both" (the
        // undisturbed save's bytes and the disturbed one's, through the
        // descriptor).
        char const *state;
    };
    Case const cases[] = {
        {"a file's sync, EINVAL", Target::existingFile, false, EINVAL, false, "old"},
        {"a file's sync, EROFS", Target::existingFile, false, EROFS, false, "old"},
        {"a new file's sync, EINVAL", Target::newFile, false, EINVAL, false, "none"},
        {"the folder's sync, EINVAL", Target::existingFile, true, EINVAL, false, "new"},
        {"the folder's sync, EROFS", Target::newFile, true, EROFS, false, "new"},
        {"a FIFO's sync, EINVAL", Target::fifo, false, EINVAL, true, "pipe"},
        {"a device's sync, EROFS", Target::device, false, EROFS, true, "device"},
        {"the sync of a descriptor of a file, EINVAL", Target::descriptorOfAFile, false, EINVAL, false, "both"},
    };
    for (Case const &c : cases) {
        TempDir const dir;
        fs::path path = dir / "document.json";
        int reader = -1, descriptor = -1;
        switch (c.target) {
        case Target::existingFile:
            plantFile(path, ::geteuid(), ::getegid(), 0644);
            break;
        case Target::newFile:
            break;
        case Target::fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            break;
        case Target::device:
            path = ownDevice(dir.path(), "null", nullDevice);
            if (path.empty()) {
                std::printf("%s: skipped, no device node of the test's own (mknod needs root)\n", c.what);
                continue;
            }
            break;
        case Target::descriptorOfAFile:
            descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(descriptor, 0);
            path = "/proc/self/fd/" + std::to_string(descriptor);
            break;
        }
        // Which calls are syncs, from a save that nothing disturbs.
        faults::arm({});
        EXPECT_EQ(save(path), 0) << c.what;
        std::vector<std::string> const calls = faults::disarm();
        if (c.target == Target::existingFile)
            plantFile(path, ::geteuid(), ::getegid(), 0644);
        else if (c.target == Target::newFile)
            fs::remove(path);
        std::vector<int> syncs;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            if (calls[k] == "fsync")
                syncs.push_back(static_cast<int>(k));
        }
        ASSERT_FALSE(syncs.empty()) << c.what;
        if (reader >= 0) {
            EXPECT_EQ(drain(reader), savedBytes()) << c.what;
        }

        faults::Plan plan;
        plan.target = c.lastSync ? syncs.back() : syncs.front();
        plan.action = faults::Action::fail;
        plan.error = c.error;
        faults::arm(plan);
        int const outcome = save(path);
        faults::disarm();

        EXPECT_EQ(outcome, c.saved ? 0 : c.error) << c.what;
        std::string const state = std::string(c.state);
        if (state == "old" || state == "new") {
            EXPECT_EQ(readFile(path), state == "old" ? oldBytes : savedBytes()) << c.what;
        }
        if (state == "none") {
            EXPECT_FALSE(fs::exists(path)) << c.what;
        }
        if (reader >= 0) {
            EXPECT_EQ(drain(reader), savedBytes()) << c.what;
            ::close(reader);
        }
        if (descriptor >= 0) {
            EXPECT_EQ(readFile(dir / "document.json"), savedBytes() + savedBytes()) << c.what;
            ::close(descriptor);
        }
        if (c.target != Target::device) {
            EXPECT_EQ(namesIn(dir.path()), (state == "none" ? Names{} : Names{"document.json"})) << c.what;
        }
    }
}
