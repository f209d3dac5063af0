#ifndef VEXOCORE_SRC_POSIXCALLS_H
#define VEXOCORE_SRC_POSIXCALLS_H

// One wrapper for each system call the file stream makes on POSIX. Each
// calls again for as long as a signal interrupts the call (EINTR) and
// otherwise returns what the system returned, with errno as it left it.
// close() is not among them: on Linux the descriptor is gone even when
// close reports EINTR, so it is never called twice.

#include <cstddef>

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace velmarin::quillmesh::core::io::detail::posix {

// The path by which this process reaches the file of its descriptor `fd`:
// how a file without a name is given one, and how one opened with O_PATH is
// read.
struct DescriptorPath {
    explicit DescriptorPath(int fd) noexcept;
    char text[32];
};

int openat(int folder, char const *name, int flags, mode_t mode = 0) noexcept;
int fstat(int fd, struct stat &st) noexcept;
int fstatat(int folder, char const *name, struct stat &st, int flags) noexcept;
int stat(char const *path, struct stat &st) noexcept;
ssize_t readlinkat(int folder, char const *name, char *text, std::size_t size) noexcept;
int faccessat(int folder, char const *name, int mode, int flags) noexcept;
int fsync(int fd) noexcept;
int fchmod(int fd, mode_t mode) noexcept;
int fchown(int fd, uid_t owner, gid_t group) noexcept;
int linkat(int fromFolder, char const *from, int toFolder, char const *to, int flags) noexcept;
int renameat(int fromFolder, char const *from, int toFolder, char const *to) noexcept;
// renameat2 with RENAME_NOREPLACE; -1 with ENOSYS where the system has none.
int renameNoReplace(int fromFolder, char const *from, int toFolder, char const *to) noexcept;
int unlinkat(int folder, char const *name, int flags) noexcept;
int poll(pollfd *fds, nfds_t count, int timeout) noexcept;
int getFlags(int fd) noexcept;
int setFlags(int fd, int flags) noexcept;
// The extended attributes of an open file (flistxattr and the like).
ssize_t listAttributes(int fd, char *names, std::size_t size) noexcept;
ssize_t getAttribute(int fd, char const *name, void *value, std::size_t size) noexcept;
int setAttribute(int fd, char const *name, void const *value, std::size_t size) noexcept;
int removeAttribute(int fd, char const *name) noexcept;
// The same through a path, which follows links: for a file opened only to
// be pointed at (O_PATH), reached through /proc/self/fd.
ssize_t listAttributes(char const *path, char *names, std::size_t size) noexcept;
ssize_t getAttribute(char const *path, char const *name, void *value, std::size_t size) noexcept;
// The inode's flags (FS_IOC_GETFLAGS, FS_IOC_SETFLAGS).
int getInodeFlags(int fd, int &flags) noexcept;
int setInodeFlags(int fd, int flags) noexcept;
// One write(2), retried only when a signal came before any byte was taken.
ssize_t write(int fd, void const *bytes, std::size_t size) noexcept;

} // namespace velmarin::quillmesh::core::io::detail::posix

#endif
