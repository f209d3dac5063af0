#include "NativeFile.h"

#include "PathWalk.h"
#include "PosixCalls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include <climits>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#  include <linux/fs.h>
#else
#  define FS_APPEND_FL 0
#  define FS_IMMUTABLE_FL 0
#endif

namespace velmarin::quillmesh::core::io::detail {

namespace {

// The longest name a folder takes on the common file systems; the temporary
// name is cut to fit it, so that a target with a name this long still works.
constexpr std::size_t maxName = 255;
constexpr char tempTemplate[] = ".00000000.tmp";

// Pipes and devices cannot sync and say so with EINVAL or EROFS; their bytes
// are as far as they go. A regular file or a folder that says so is not on
// disk (a file system remounted read-only, one that cannot sync).
bool syncToDisk(int fd) noexcept
{
    if (posix::fsync(fd) == 0)
        return true;
    int const error = errno;
    struct stat st {};
    if ((error == EINVAL || error == EROFS) && posix::fstat(fd, st) == 0 && !S_ISREG(st.st_mode)
        && !S_ISDIR(st.st_mode))
        return true;
    errno = error;
    return false;
}

// Eight hex digits that differ between calls, threads and processes. Not for
// secrecy: O_EXCL makes any name safe, this only makes a clash unlikely.
void fillSuffix(char *digits) noexcept
{
    static std::atomic<std::uint32_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec)
        ^ (static_cast<std::uint64_t>(now.tv_sec) << 30)
        ^ (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    for (int i = 0; i < 8; ++i, x >>= 4)
        digits[i] = "0123456789abcdef"[x & 0xFu];
}

} // namespace

NativeFile::~NativeFile()
{
    discard();
}

bool NativeFile::setPath(wchar_t const *path)
{
    if (path == nullptr || !encodeUtf8(path, m_path)) {
        m_path.clear();
        return false;
    }
    return true;
}

bool NativeFile::fail(int error) noexcept
{
    if (m_error == 0)
        m_error = error;
    int const first = m_error;
    discard();
    errno = first;
    return false;
}

bool NativeFile::open()
{
    if (m_fd >= 0 || m_path.empty()) {
        errno = m_fd >= 0 ? EBUSY : ENOENT;
        return false;
    }
    m_error = 0;
    // The kernel's limit on a path, which a walk by names would not meet.
    if (m_path.size() >= PATH_MAX)
        return fail(ENAMETOOLONG);
    PathEnd end;
    if (!walkPath(m_path, end))
        return fail(errno);
    if (end.kind == PathEnd::Kind::ownDescriptor)
        return openDescriptor(end.descriptor);
    m_dirFd = end.folder;
    m_sharedFolder = end.sharedFolder;
    m_folderOwner = end.folderOwner;
    m_folderSyncable = end.folderSyncable;
    m_carry.clear();
    // Where nothing can be removed (chattr +a), nothing is made that might
    // have to be. A folder opened with O_PATH does not say.
    int folderFlags = 0;
    m_appendOnlyFolder = posix::getInodeFlags(m_dirFd, folderFlags) == 0 && (folderFlags & FS_APPEND_FL) != 0;
    if (end.kind == PathEnd::Kind::newFile)
        return create(end.name, nullptr);
    return openEntry(end.name, end.entry);
}

bool NativeFile::openEntry(std::string const &name, struct stat const &entry)
{
    if (S_ISDIR(entry.st_mode))
        return fail(EISDIR);
    if (!S_ISREG(entry.st_mode))
        return openDirect(name, entry);
    // A file its owner made read-only is not replaced, as opening it for
    // writing would have failed.
    if (posix::faccessat(m_dirFd, name.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(errno);
    // The file could not be taken out of an append-only folder: the rename
    // would fail with EPERM once every byte is written.
    if (m_appendOnlyFolder)
        return fail(EPERM);
    if (!readOld(name, entry))
        return false;
    return create(name, &entry);
}

// Reads what the file to be replaced has besides its bytes, mode and owner,
// opened for reading where this user may, or else only to be pointed at:
// where it may not read it, and where another process holds a lease on it
// (EWOULDBLOCK: the open does not wait for the lease to be given up).
bool NativeFile::readOld(std::string const &name, struct stat const &entry)
{
    bool pathOnly = false;
    int fd = posix::openat(m_dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EWOULDBLOCK)) {
        pathOnly = true;
        fd = posix::openat(m_dirFd, name.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0)
        return fail(errno);
    struct stat st {};
    int error = posix::fstat(fd, st) != 0 ? errno : 0;
    if (error == 0 && (st.st_dev != entry.st_dev || st.st_ino != entry.st_ino))
        error = EAGAIN; // another file took the name since the look
    try {
        if (error == 0)
            error = m_carry.read(fd, pathOnly);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (error != 0)
        return fail(error);
    // Nobody but a privileged process may change such a file, and the
    // kernel would refuse to take it away: refused before anything is made.
    int flags = 0;
    if (m_carry.flags(flags) && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0)
        return fail(EPERM);
    return true;
}

// A device or a pipe cannot be replaced by a regular file; it takes the bytes
// itself. A pipe without a reader fails at once (ENXIO) rather than wait for
// one for ever; once open, writes wait as usual.
bool NativeFile::openDirect(std::string const &name, struct stat const &entry) noexcept
{
    int const fd = posix::openat(m_dirFd, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return fail(errno);
    m_fd = fd;
    m_direct = true;
    // Without O_TRUNC, a regular file swapped in since the look would be
    // overwritten in place, so anything but the entry looked at is refused.
    struct stat st {};
    if (posix::fstat(fd, st) != 0)
        return fail(errno);
    if (st.st_dev != entry.st_dev || st.st_ino != entry.st_ino)
        return fail(EAGAIN);
    int const flags = posix::getFlags(fd);
    if (flags < 0 || posix::setFlags(fd, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    ::close(m_dirFd);
    m_dirFd = -1;
    return true;
}

// The bytes go where the descriptor takes them, as a program's writes to its
// standard output do: appended to a file opened to append, into a pipe. The
// descriptor stays the caller's, and so stays open.
bool NativeFile::openDescriptor(int fd) noexcept
{
    int const flags = posix::getFlags(fd);
    if (flags < 0)
        return fail(errno);
    if ((flags & O_ACCMODE) == O_RDONLY)
        return fail(EBADF);
    m_fd = fd;
    m_borrowed = true;
    return true;
}

// Makes the file that takes the bytes, in the target's folder. `entry` is the
// file it replaces, or null for a new one.
bool NativeFile::create(std::string const &name, struct stat const *entry)
{
    // Everything that allocates comes before anything is created.
    // ".<name>.<suffix>.tmp", hidden; the name is cut at a character boundary.
    std::size_t keep = std::min(name.size(), maxName - 1 - (sizeof tempTemplate - 1));
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0u) == 0x80u)
        --keep;
    m_temp.assign(1, '.');
    m_temp.append(name, 0, keep).append(tempTemplate);
    m_name = name;

    // Writing to a replacement is for the owner alone until it is complete.
    mode_t const mode = entry != nullptr ? 0600 : 0666;
    int fd = -1;
#if defined(O_TMPFILE)
    // A file with no name leaves nothing behind, whenever the process dies,
    // until commit names it. Where the file system or the kernel cannot make
    // one, or /proc is not there to name it by, a named file takes its place.
    fd = posix::openat(m_dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        posix::DescriptorPath const proc(fd);
        struct stat byFd {
        }, byPath{};
        if (posix::fstat(fd, byFd) == 0 && posix::stat(proc.text, byPath) == 0 && byFd.st_dev == byPath.st_dev
            && byFd.st_ino == byPath.st_ino) {
            m_unnamed = true;
        } else {
            ::close(fd);
            fd = -1;
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return fail(errno);
    }
#endif
    if (fd < 0) {
        // A named file could not be removed from an append-only folder
        // should the save fail.
        if (m_appendOnlyFolder)
            return fail(EPERM);
        // O_EXCL creates the file or fails: it never opens a file or follows
        // a link that someone put at the name.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            fillSuffix(&m_temp[keep + 2]);
            fd = posix::openat(m_dirFd, m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0)
            return fail(errno);
        m_tempExists = true;
    }
    m_fd = fd;
    m_owner = ::geteuid();
    if (entry == nullptr)
        return true;

    // A replacement keeps its owner, and its group where this user may set
    // it. A file that would pass to another owner is not replaced: the
    // owner could lose access to it, and the save is refused (EPERM) before
    // a byte is written.
    m_replace = true;
    m_mode = entry->st_mode & 07777;
    struct stat now {};
    if (posix::fstat(fd, now) != 0)
        return fail(errno);
    if ((now.st_uid != entry->st_uid || now.st_gid != entry->st_gid)
        && posix::fchown(fd, entry->st_uid, entry->st_gid) != 0) {
        if (now.st_uid != entry->st_uid)
            return fail(errno);
        // The group cannot be kept (the owner has left it): a set-group-id
        // bit would grant the other group's rights, and is refused as one
        // the system drops is.
        if ((entry->st_mode & S_ISGID) != 0)
            return fail(EPERM);
    }
    m_owner = entry->st_uid;
    m_carry.giveFlags(fd);
    return true;
}

bool NativeFile::isOpen() const noexcept
{
    return m_fd >= 0;
}

bool NativeFile::writeAll(void const *data, std::size_t size) noexcept
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    auto const *bytes = static_cast<unsigned char const *>(data);
    while (size > 0) {
        // Some systems refuse a single write of more than 2 GiB.
        std::size_t const piece = std::min<std::size_t>(size, std::size_t{1} << 30);
        ssize_t const n = posix::write(m_fd, bytes, piece);
        // A descriptor of the caller's may be non-blocking: wait until it
        // takes more.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{m_fd, POLLOUT, 0};
            if (posix::poll(&ready, 1, -1) >= 0)
                continue;
        }
        if (n <= 0) {
            if (m_error == 0)
                m_error = n < 0 ? errno : EIO;
            errno = m_error;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

#if defined(O_TMPFILE)
// Gives the file without a name the name `name` in the target's folder; fails
// with EEXIST when something has that name.
bool NativeFile::linkUnnamed(char const *name) noexcept
{
    // linkat with AT_EMPTY_PATH needs a privilege that hosts do not have.
    posix::DescriptorPath const proc(m_fd);
    return posix::linkat(AT_FDCWD, proc.text, m_dirFd, name, AT_SYMLINK_FOLLOW) == 0;
}
#else
bool NativeFile::linkUnnamed(char const *) noexcept
{
    errno = EOPNOTSUPP;
    return false;
}
#endif

// Puts the new file in place of whatever has the target's name, in the one
// step that changes the target, all or nothing. A file without a name gets
// the temporary one first, the moment before: a rename needs a name to move.
bool NativeFile::nameAndReplace() noexcept
{
    // The temporary name could not be removed again.
    if (m_appendOnlyFolder) {
        errno = EPERM;
        return false;
    }
    if (m_unnamed) {
        std::size_t const digits = m_temp.size() - (sizeof tempTemplate - 1) + 1;
        bool named = false;
        for (int attempt = 0; attempt < 100 && !named; ++attempt) {
            fillSuffix(&m_temp[digits]);
            named = linkUnnamed(m_temp.c_str());
            if (!named && errno != EEXIST)
                return false;
        }
        if (!named)
            return false;
        m_tempExists = true;
    }
    if (posix::renameat(m_dirFd, m_temp.c_str(), m_dirFd, m_name.c_str()) != 0)
        return false;
    m_tempExists = false;
    return true;
}

bool NativeFile::commit() noexcept
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    if (m_error != 0)
        return fail(m_error);
    if (m_borrowed || m_direct) {
        if (!syncToDisk(m_fd))
            return fail(errno);
        discard();
        return true;
    }
    // The mode comes after the last write, which clears set-id bits, after
    // the owner, set when opening, and after the access list, which sets
    // the mode too. Some file systems refuse chmod but already give the
    // right mode. The kernel drops a set-gid bit that this user may not
    // set, silently: the mode is read back, and a replacement that would
    // lose a bit is refused (EPERM) rather than change its meaning.
    if (m_replace) {
        int const refused = m_carry.giveAttributes(m_fd);
        if (refused != 0)
            return fail(refused);
        struct stat st {};
        int const changed = posix::fchmod(m_fd, static_cast<mode_t>(m_mode));
        int const error = errno;
        if (posix::fstat(m_fd, st) != 0)
            return fail(errno);
        if ((st.st_mode & 07777) != m_mode)
            return fail(changed != 0 ? error : EPERM);
    }
    if (!syncToDisk(m_fd))
        return fail(errno);

    bool placed = false;
    if (!m_replace) {
        // A new file takes its name in one step, and only if the name is
        // still free.
        placed = m_unnamed ? linkUnnamed(m_name.c_str()) : renameNoReplace();
        if (!placed && errno == EEXIST) {
            // Something took the name since opening: it is replaced only
            // where opening would have replaced it.
            int const refused = judgeEntry();
            if (refused != 0)
                return fail(refused);
            placed = nameAndReplace();
        }
    } else {
        // What stands at the name now is judged as opening judged the file
        // that stood there: a link, a pipe or another's file put there since
        // is not replaced.
        int const refused = judgeEntry();
        if (refused != 0)
            return fail(refused);
        placed = nameAndReplace();
    }
    if (!placed)
        return fail(errno);
    // A folder that this user may not read cannot be opened to be synced.
    // The file's own sync once it has its name is what makes the name last
    // on journalling file systems (ext4, XFS, Btrfs), which write the new
    // entry with it; elsewhere the name may not outlast a crash.
    if (!m_folderSyncable) {
        if (!syncToDisk(m_fd))
            return fail(errno);
        discard();
        return true;
    }
    // Every byte is on disk since the sync above, so a close that reports a
    // failure now concerns none of them.
    ::close(m_fd);
    m_fd = -1;
    // The folder's sync makes the new name last. Should it fail, the new
    // file is in place but may not survive a crash of the system, which is
    // reported as failure.
    if (!syncToDisk(m_dirFd))
        return fail(errno);
    discard();
    return true;
}

// Whether the entry at the target's name may be replaced now: nothing, or a
// regular file that opening would have replaced, of the owner that the new
// file has. Returns 0 or the errno that opening would have given.
int NativeFile::judgeEntry() noexcept
{
    struct stat st {};
    if (posix::fstatat(m_dirFd, m_name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!trusted(m_sharedFolder, m_folderOwner, st))
        return EACCES;
    if (!S_ISREG(st.st_mode))
        return EEXIST;
    if (posix::faccessat(m_dirFd, m_name.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return st.st_uid == m_owner ? 0 : EPERM;
}

// Renames the named temporary file to a name that must be free. Where the
// file system cannot promise that (RENAME_NOREPLACE), the name is looked at
// first.
bool NativeFile::renameNoReplace() noexcept
{
    if (posix::renameNoReplace(m_dirFd, m_temp.c_str(), m_dirFd, m_name.c_str()) == 0) {
        m_tempExists = false;
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {};
    if (posix::fstatat(m_dirFd, m_name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return nameAndReplace();
}

void NativeFile::removeTemp() noexcept
{
    // A removal that fails is tried again: a file left here would never be
    // removed by anyone.
    for (int attempt = 0; attempt < 3 && m_tempExists; ++attempt) {
        if (posix::unlinkat(m_dirFd, m_temp.c_str(), 0) == 0 || errno == ENOENT)
            m_tempExists = false;
    }
    m_tempExists = false;
}

void NativeFile::discard() noexcept
{
    // The first failure's cause outlives the clean-up after it.
    int const saved = m_error != 0 ? m_error : errno;
    if (m_fd >= 0 && !m_borrowed)
        ::close(m_fd);
    m_fd = -1;
    if (m_tempExists)
        removeTemp();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    m_dirFd = -1;
    m_unnamed = m_direct = m_borrowed = m_replace = false;
    errno = saved;
}

} // namespace velmarin::quillmesh::core::io::detail
