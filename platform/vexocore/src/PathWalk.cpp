#include "PathWalk.h"

#include "PosixCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace velmarin::quillmesh::core::io::detail {

namespace {

// The longest chain of symbolic links followed, as the kernel's own limit.
constexpr int maxLinks = 40;

// A descriptor's number as the kernel names it in /proc: digits, with no
// sign and no leading zero.
bool parseDescriptor(char const *text, int &fd) noexcept
{
    if (*text == '\0' || (text[0] == '0' && text[1] != '\0'))
        return false;
    long value = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        value = value * 10 + (*text - '0');
        if (value > 0x7FFFFFFF)
            return false;
    }
    fd = static_cast<int>(value);
    return true;
}

bool startsWith(std::string const &text, char const *prefix, std::size_t &rest) noexcept
{
    std::size_t const n = std::strlen(prefix);
    if (text.compare(0, n, prefix) != 0)
        return false;
    rest = n;
    return true;
}

// Whether the path names one of this process's descriptors (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N and the like). Opening such a path would open
// the file behind the descriptor afresh, truncate it, or even replace it,
// where the caller meant the descriptor itself: a shell's `>> log`, a pipe.
// `slash` tells whether a slash follows the name, which makes the path one
// of a folder that a descriptor to write through is not.
bool namesOwnDescriptor(std::string const &path, int &fd, bool &slash)
{
    // Repeated slashes and "." steps name the same place.
    std::string p;
    p.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '/' && !p.empty() && p.back() == '/')
            continue;
        if (path[i] == '.' && !p.empty() && p.back() == '/' && (i + 1 == path.size() || path[i + 1] == '/')) {
            ++i;
            continue;
        }
        p.push_back(path[i]);
    }
    slash = p.size() > 1 && p.back() == '/';
    if (slash)
        p.pop_back();
    static char const *const streams[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int i = 0; i < 3; ++i) {
        if (p == streams[i]) {
            fd = i;
            return true;
        }
    }
    std::size_t rest = 0;
    if (startsWith(p, "/dev/fd/", rest) || startsWith(p, "/proc/self/fd/", rest)
        || startsWith(p, "/proc/thread-self/fd/", rest))
        return parseDescriptor(p.c_str() + rest, fd);
    std::string own("/proc/");
    own.append(std::to_string(::getpid())).append("/fd/");
    return startsWith(p, own.c_str(), rest) && parseDescriptor(p.c_str() + rest, fd);
}

// Whether the folder is a descriptor folder of this process: /proc/self/fd,
// or the fd folder of one of its threads, however the walk reached it. Its
// entries are links that the kernel makes up, whose text names the file
// behind a descriptor, not the descriptor. Told by where its parents lead:
// /proc/<pid>/fd/.. and /proc/<pid>/task/<tid>/fd/../../.. are /proc/<pid>.
bool isOwnDescriptorFolder(int dirFd, struct stat const &folder) noexcept
{
    struct stat self {};
    if (posix::stat("/proc/self", self) != 0 || self.st_dev != folder.st_dev)
        return false;
    for (char const *up : {"..", "../../.."}) {
        struct stat st {};
        if (posix::fstatat(dirFd, up, st, 0) == 0 && st.st_dev == self.st_dev && st.st_ino == self.st_ino)
            return true;
    }
    return false;
}

int openFolder(int dirFd, char const *name) noexcept
{
    return posix::openat(dirFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A link's text. The size that lstat gives is the text's length, but links
// the kernel makes up give 0 or 64 whatever their text, so a text that fills
// the buffer is read again into a larger one.
bool readLink(int dirFd, std::string const &name, struct stat const &st, std::string &text)
{
    std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256;
    for (;;) {
        text.assign(size, '\0');
        ssize_t const n = posix::readlinkat(dirFd, name.c_str(), &text[0], text.size());
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOENT;
            return false;
        }
        if (static_cast<std::size_t>(n) < size) {
            text.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (size >= (std::size_t{1} << 20)) {
            errno = ENAMETOOLONG;
            return false;
        }
        size *= 2;
    }
}

bool isShared(struct stat const &folder) noexcept
{
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// A descriptor closed when it goes.
struct Folder {
    int fd;
    explicit Folder(int descriptor) noexcept
        : fd(descriptor)
    {
    }
    Folder(Folder const &) = delete;
    Folder &operator=(Folder const &) = delete;
    ~Folder() { reset(-1); }
    void reset(int descriptor) noexcept
    {
        if (fd >= 0)
            ::close(fd);
        fd = descriptor;
    }
};

// Where the walk ends in a folder: that folder, opened so that it can be
// synced, and what the shared-folder rule needs of it.
bool settle(Folder &walk, struct stat const &folder, PathEnd &end) noexcept
{
    end.folder = posix::openat(walk.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    end.sharedFolder = isShared(folder);
    end.folderOwner = folder.st_uid;
    // Writing and entering is all that a new entry needs, as for a shell's
    // `echo > file`; the walk's own descriptor serves for that.
    if (end.folder < 0 && errno == EACCES) {
        end.folder = walk.fd;
        end.folderSyncable = false;
        walk.fd = -1;
    }
    walk.reset(-1);
    return end.folder >= 0;
}

bool ownDescriptor(int fd, bool slash, PathEnd &end) noexcept
{
    if (slash) {
        errno = ENOTDIR;
        return false;
    }
    end.kind = PathEnd::Kind::ownDescriptor;
    end.descriptor = fd;
    return true;
}

bool refuse(int error) noexcept
{
    errno = error;
    return false;
}

} // namespace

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

// In a sticky folder that anyone may write to, an entry that belongs neither
// to this process's user nor to the folder's owner may have been put there
// by someone else to steer the save: a link to follow, a pipe to read the
// document from, a file to overwrite. Such an entry is not followed, opened
// or replaced, as the kernel does for plain opens under its
// protected_symlinks, protected_fifos and protected_regular settings; here
// whatever those are set to.
bool trusted(bool sharedFolder, unsigned folderOwner, struct stat const &entry) noexcept
{
    return !sharedFolder || entry.st_uid == ::geteuid() || entry.st_uid == folderOwner;
}

bool walkPath(std::string const &path, PathEnd &end)
{
    end = PathEnd{};
    int own = -1;
    bool slash = false;
    if (namesOwnDescriptor(path, own, slash))
        return ownDescriptor(own, slash, end);
    // The path is walked one name at a time, as the kernel walks it, so that
    // every link on the way, to a folder or at the end, is judged in the
    // folder where it stands. `rest` is what is left of the path, from the
    // slash after the name at hand.
    Folder walk(openFolder(AT_FDCWD, path[0] == '/' ? "/" : "."));
    if (walk.fd < 0)
        return false;
    std::string rest = path;
    std::string name, link;
    int hops = 0;
    for (;;) {
        std::size_t const start = rest.find_first_not_of('/');
        if (start == std::string::npos)
            return refuse(EISDIR); // the path ends in a slash: a folder
        std::size_t const stop = std::min(rest.find('/', start), rest.size());
        name.assign(rest, start, stop - start);
        rest.erase(0, stop);
        bool const last = rest.find_first_not_of('/') == std::string::npos;
        bool const slashAfter = !rest.empty();
        struct stat dir {};
        if (posix::fstat(walk.fd, dir) != 0)
            return false;
        if (name == "." || name == "..") {
            if (last)
                return refuse(EISDIR);
            if (name == "..") {
                walk.reset(openFolder(walk.fd, ".."));
                if (walk.fd < 0)
                    return false;
            }
            continue;
        }
        struct stat st {};
        if (posix::fstatat(walk.fd, name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last || slashAfter)
                return false;
            if (!settle(walk, dir, end))
                return false;
            end.kind = PathEnd::Kind::newFile;
            end.name = name;
            return true;
        }
        // Folders of others are walked through, as the kernel does.
        if (!S_ISDIR(st.st_mode) && !trusted(isShared(dir), dir.st_uid, st))
            return refuse(EACCES);
        if (S_ISLNK(st.st_mode)) {
            if (last && parseDescriptor(name.c_str(), own) && isOwnDescriptorFolder(walk.fd, dir))
                return ownDescriptor(own, slashAfter, end);
            if (++hops > maxLinks)
                return refuse(ELOOP);
            if (!readLink(walk.fd, name, st, link))
                return false;
            // The link's text takes its place; an absolute one starts again
            // from the root.
            rest.insert(0, link);
            if (link[0] == '/') {
                if (namesOwnDescriptor(rest, own, slash))
                    return ownDescriptor(own, slash, end);
                walk.reset(openFolder(AT_FDCWD, "/"));
                if (walk.fd < 0)
                    return false;
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (last)
                return refuse(EISDIR);
            walk.reset(openFolder(walk.fd, name.c_str()));
            if (walk.fd < 0)
                return false;
            continue;
        }
        if (!last || slashAfter)
            return refuse(ENOTDIR);
        if (!settle(walk, dir, end))
            return false;
        end.kind = PathEnd::Kind::entry;
        end.name = name;
        end.entry = st;
        return true;
    }
}

} // namespace velmarin::quillmesh::core::io::detail
