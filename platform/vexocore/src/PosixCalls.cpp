/*
 * Each function hands its system call as a lambda to one template, which repeats it while it fails
 * with EINTR. The functions keep no state: the outcome travels in the return value and errno
 * alone. On Linux the attribute and inode flag calls reach the kernel; elsewhere functions of the
 * same signatures fail with a fixed errno, so callers need no platform conditions of their own.
 */
#include "PosixCalls.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#if defined(__linux__)
#  include <linux/fs.h>
#  include <sys/ioctl.h>
#  include <sys/xattr.h>
#endif

namespace velmarin::quillmesh::core::io::detail::posix {

DescriptorPath::DescriptorPath(int fd) noexcept
{
    // The longest result fits the 32 bytes: 14 characters of prefix, 11 for the lowest int with
    // its sign, and the NUL make 26.
    std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd);
}

namespace {

// The deduced return type keeps the width of each call, int or ssize_t. errno is read only after
// -1, because a call that succeeds may leave an old EINTR standing there.
template <typename Call>
auto retrying(Call call) noexcept
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

} // namespace

int openat(int folder, char const *name, int flags, mode_t mode) noexcept
{
    // The leading :: is needed: without it the name would find this wrapper, which would then call
    // itself.
    return retrying([&] { return ::openat(folder, name, flags, mode); });
}

int fstat(int fd, struct stat &st) noexcept
{
    return retrying([&] { return ::fstat(fd, &st); });
}

int fstatat(int folder, char const *name, struct stat &st, int flags) noexcept
{
    return retrying([&] { return ::fstatat(folder, name, &st, flags); });
}

// The parameter must say `struct stat`, since in this scope the bare name means the function.
int stat(char const *path, struct stat &st) noexcept
{
    return retrying([&] { return ::stat(path, &st); });
}

ssize_t readlinkat(int folder, char const *name, char *text, std::size_t size) noexcept
{
    // The kernel adds no NUL and cuts a long target without an error, so a result equal to `size`
    // may be a truncated one.
    return retrying([&] { return ::readlinkat(folder, name, text, size); });
}

int faccessat(int folder, char const *name, int mode, int flags) noexcept
{
    return retrying([&] { return ::faccessat(folder, name, mode, flags); });
}

int fsync(int fd) noexcept
{
    return retrying([&] { return ::fsync(fd); });
}

int fchmod(int fd, mode_t mode) noexcept
{
    return retrying([&] { return ::fchmod(fd, mode); });
}

// An id of -1 leaves that owner or group as it is. A change of owner can clear the set-user-ID and
// set-group-ID bits, so a mode that must last is set afterwards.
int fchown(int fd, uid_t owner, gid_t group) noexcept
{
    return retrying([&] { return ::fchown(fd, owner, group); });
}

int linkat(int fromFolder, char const *from, int toFolder, char const *to, int flags) noexcept
{
    // When `from` is a DescriptorPath, `flags` needs AT_SYMLINK_FOLLOW; otherwise the call is
    // aimed at the link in /proc and not at the file behind it.
    return retrying([&] { return ::linkat(fromFolder, from, toFolder, to, flags); });
}

int renameat(int fromFolder, char const *from, int toFolder, char const *to) noexcept
{
    return retrying([&] { return ::renameat(fromFolder, from, toFolder, to); });
}

int renameNoReplace(int fromFolder, char const *from, int toFolder, char const *to) noexcept
{
#if defined(RENAME_NOREPLACE)
    // A `to` that exists gives -1 with EEXIST, where renameat would replace it.
    return retrying([&] { return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE); });
#else
    (void)fromFolder, (void)from, (void)toFolder, (void)to;
    // The same errno that a kernel without the call gives, so one fallback in the caller serves
    // both.
    errno = ENOSYS;
    return -1;
#endif
}

int unlinkat(int folder, char const *name, int flags) noexcept
{
    return retrying([&] { return ::unlinkat(folder, name, flags); });
}

int poll(pollfd *fds, nfds_t count, int timeout) noexcept
{
    return retrying([&] { return ::poll(fds, count, timeout); });
}

int getFlags(int fd) noexcept
{
    return retrying([&] { return ::fcntl(fd, F_GETFL); });
}

// Replaces the whole set of changeable status flags. To alter one, start from the value of
// getFlags and change its bit.
int setFlags(int fd, int flags) noexcept
{
    return retrying([&] { return ::fcntl(fd, F_SETFL, flags); });
}

#if defined(__linux__)
ssize_t listAttributes(int fd, char *names, std::size_t size) noexcept
{
    // With a size of 0 the kernel only reports the size needed. The list may grow before the
    // second call, which then fails with ERANGE.
    return retrying([&] { return ::flistxattr(fd, names, size); });
}

ssize_t getAttribute(int fd, char const *name, void *value, std::size_t size) noexcept
{
    return retrying([&] { return ::fgetxattr(fd, name, value, size); });
}

int setAttribute(int fd, char const *name, void const *value, std::size_t size) noexcept
{
    // The final 0 lets the call create the attribute or replace its value.
    return retrying([&] { return ::fsetxattr(fd, name, value, size, 0); });
}

int removeAttribute(int fd, char const *name) noexcept
{
    return retrying([&] { return ::fremovexattr(fd, name); });
}

ssize_t listAttributes(char const *path, char *names, std::size_t size) noexcept
{
    return retrying([&] { return ::listxattr(path, names, size); });
}

ssize_t getAttribute(char const *path, char const *name, void *value, std::size_t size) noexcept
{
    return retrying([&] { return ::getxattr(path, name, value, size); });
}

// The kernel reads and writes an int, whatever the request's declared type.
int getInodeFlags(int fd, int &flags) noexcept
{
    return retrying([&] { return ::ioctl(fd, FS_IOC_GETFLAGS, &flags); });
}

int setInodeFlags(int fd, int flags) noexcept
{
    // The request takes an address, so it gets that of the by-value parameter; the caller's
    // variable is not touched.
    return retrying([&] { return ::ioctl(fd, FS_IOC_SETFLAGS, &flags); });
}

#else
// Elsewhere a file has nothing of these to keep.
ssize_t listAttributes(int, char *, std::size_t) noexcept
{
    // Also what Linux reports for a file system without extended attributes, so callers meet one
    // case, not two.
    errno = ENOTSUP;
    return -1;
}

ssize_t getAttribute(int, char const *, void *, std::size_t) noexcept
{
    errno = ENOTSUP;
    return -1;
}

int setAttribute(int, char const *, void const *, std::size_t) noexcept
{
    errno = ENOTSUP;
    return -1;
}

int removeAttribute(int, char const *) noexcept
{
    errno = ENOTSUP;
    return -1;
}

ssize_t listAttributes(char const *, char *, std::size_t) noexcept
{
    errno = ENOTSUP;
    return -1;
}

ssize_t getAttribute(char const *, char const *, void *, std::size_t) noexcept
{
    errno = ENOTSUP;
    return -1;
}

int getInodeFlags(int, int &) noexcept
{
    // What an ioctl that the file does not know gives on Linux as well.
    errno = ENOTTY;
    return -1;
}

int setInodeFlags(int, int) noexcept
{
    errno = ENOTTY;
    return -1;
}
#endif

ssize_t write(int fd, void const *bytes, std::size_t size) noexcept
{
    // May take fewer bytes than asked; the caller goes on from the count returned.
    return retrying([&] { return ::write(fd, bytes, size); });
}

} // namespace velmarin::quillmesh::core::io::detail::posix
