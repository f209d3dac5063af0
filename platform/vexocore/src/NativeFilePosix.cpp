#include "NativeFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmarin::quillmesh::core::io::detail {

namespace {

// The longest chain of symbolic links followed, as the kernel's own limit.
constexpr int maxLinks = 40;
// The longest name a folder takes on the common file systems; the temporary
// name is cut to fit it, so that a target with a name this long still works.
constexpr std::size_t maxName = 255;
constexpr char tempTemplate[] = ".00000000.tmp";

// Encodes the wide path (one code point per wchar_t) as the UTF-8 bytes that
// the file system takes. A value that is no Unicode scalar has no such bytes.
bool encodeUtf8(wchar_t const *path, std::string &out)
{
    out.clear();
    for (; *path != L'\0'; ++path) {
        // wchar_t is no char: a negative value turns into one above U+10FFFF
        // and is refused below.
        auto const c = static_cast<std::uint32_t>(*path); // NOLINT(bugprone-signed-char-misuse)
        if (c > 0x10FFFFu || (c >= 0xD800u && c <= 0xDFFFu))
            return false;
        if (c < 0x80u) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800u) {
            out.push_back(static_cast<char>(0xC0u | (c >> 6)));
            out.push_back(static_cast<char>(0x80u | (c & 0x3Fu)));
        } else if (c < 0x10000u) {
            out.push_back(static_cast<char>(0xE0u | (c >> 12)));
            out.push_back(static_cast<char>(0x80u | ((c >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (c & 0x3Fu)));
        } else {
            out.push_back(static_cast<char>(0xF0u | (c >> 18)));
            out.push_back(static_cast<char>(0x80u | ((c >> 12) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | ((c >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (c & 0x3Fu)));
        }
    }
    return !out.empty();
}

int openRetrying(int dirFd, char const *name, int flags, mode_t mode) noexcept
{
    int fd;
    do {
        fd = ::openat(dirFd, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Pipes, character devices and some file systems cannot sync and say so with
// EINVAL or EROFS; their bytes are as far as they go.
bool syncToDisk(int fd) noexcept
{
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno == EINVAL || errno == EROFS;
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

// Follows symbolic links from `path` to where they end; relative links count
// from the link's folder. On success `st` describes that file, or `exists`
// is false when nothing is there yet (a new file, or a dangling link).
bool resolveLinks(std::string &path, struct stat &st, bool &exists)
{
    for (int hops = 0; hops <= maxLinks; ++hops) {
        if (::lstat(path.c_str(), &st) != 0) {
            exists = false;
            return errno == ENOENT;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return true;
        }
        // The size of a link is the length of its text, but may be 0 for
        // links the kernel makes up.
        std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096, '\0');
        ssize_t const n = ::readlink(path.c_str(), &link[0], link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size())
            return false;
        link.resize(static_cast<std::size_t>(n));
        std::size_t const slash = path.rfind('/');
        if (link[0] == '/' || slash == std::string::npos)
            path = std::move(link);
        else
            path.replace(slash + 1, std::string::npos, link);
    }
    return false;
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

bool NativeFile::open()
{
    if (m_fd >= 0 || m_path.empty())
        return false;
    std::string path = m_path;
    struct stat st {};
    bool exists = false;
    if (!resolveLinks(path, st, exists) || (exists && S_ISDIR(st.st_mode)))
        return false;

    // A device or a pipe cannot be replaced by a regular file; it takes the
    // bytes itself. Without O_TRUNC, a regular file swapped in since the look
    // would be overwritten in place, so that is refused.
    if (exists && !S_ISREG(st.st_mode)) {
        int const fd = openRetrying(AT_FDCWD, path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0);
        if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode))) {
            ::close(fd);
            return false;
        }
        m_fd = fd;
        return fd >= 0;
    }
    // A file its owner made read-only is not replaced, as opening it for
    // writing would have failed.
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;

    // Everything that allocates comes before anything is created. (assign
    // and append rather than substr, whose template would be exported.)
    std::size_t const slash = path.rfind('/');
    std::string folder;
    if (slash == std::string::npos)
        folder.assign(".");
    else
        folder.assign(path, 0, slash == 0 ? 1 : slash);
    std::string name;
    name.assign(path, slash + 1, std::string::npos);
    if (name.empty())
        return false;
    // ".<name>.<suffix>.tmp", hidden; the name is cut at a character boundary.
    std::size_t keep = std::min(name.size(), maxName - 1 - (sizeof tempTemplate - 1));
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0u) == 0x80u)
        --keep;
    std::string temp(1, '.');
    temp.append(name, 0, keep).append(tempTemplate);
    char *const digits = &temp[keep + 2];

    m_dirFd = openRetrying(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (m_dirFd < 0)
        return false;
    // O_EXCL creates the file or fails: it never opens a file or follows a
    // link that someone put at the name.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        fillSuffix(digits);
        fd = openRetrying(m_dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        discard();
        return false;
    }
    m_fd = fd;
    m_temp = std::move(temp);
    m_name = std::move(name);
    m_replace = exists;
    m_mode = st.st_mode & 07777;
    m_uid = st.st_uid;
    m_gid = st.st_gid;
    return true;
}

bool NativeFile::isOpen() const noexcept
{
    return m_fd >= 0;
}

bool NativeFile::writeAll(void const *data, std::size_t size) noexcept
{
    if (m_fd < 0)
        return false;
    auto const *bytes = static_cast<unsigned char const *>(data);
    while (size > 0) {
        ssize_t const n = ::write(m_fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool NativeFile::commit() noexcept
{
    if (m_fd < 0)
        return false;
    bool ok = true;
    // A replacement keeps the owner where that is allowed, and the mode. Both
    // come after the last write, which clears set-id bits, and chown before
    // chmod for the same reason. Some file systems refuse chmod but already
    // give the right mode.
    if (!m_temp.empty() && m_replace) {
        int const chowned = ::fchown(m_fd, static_cast<uid_t>(m_uid), static_cast<gid_t>(m_gid));
        (void)chowned;
        struct stat st {};
        ok = ::fchmod(m_fd, static_cast<mode_t>(m_mode)) == 0
            || (::fstat(m_fd, &st) == 0 && (st.st_mode & 07777) == m_mode);
    }
    ok = ok && syncToDisk(m_fd);
    // After EINTR the descriptor is gone on Linux; it is not closed twice.
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!m_temp.empty()) {
        // The rename is the one step that changes the target, all or nothing;
        // the folder's sync makes it last. Should that sync fail, the new file
        // is in place but may not last, which is still reported as failure.
        if (ok && ::renameat(m_dirFd, m_temp.c_str(), m_dirFd, m_name.c_str()) == 0) {
            m_temp.clear();
            ok = syncToDisk(m_dirFd);
        } else {
            ok = false;
        }
    }
    discard();
    return ok;
}

void NativeFile::discard() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        ::unlinkat(m_dirFd, m_temp.c_str(), 0);
    m_temp.clear();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    m_dirFd = -1;
}

} // namespace velmarin::quillmesh::core::io::detail
