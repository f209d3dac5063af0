#include "InputFile.h"

#include "HugePages.h"
#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

// The largest file taken: what a size_t counts, with room to spare.
constexpr std::uint64_t maxFileSize = std::numeric_limits<std::size_t>::max() / 2;

std::string tooLarge()
{
    return "larger than this system can hold in memory";
}

// Reads up to `size` bytes at `offset` (or where the descriptor stands, for
// a negative offset); how many it got, which is fewer only at the end of
// the file. -1 with errno on an error.
ssize_t readSome(int fd, char *into, std::size_t size, off_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        ssize_t const n = offset < 0 ? ::read(fd, into + got, size - got)
                                     : ::pread(fd, into + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

std::string kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a regular file";
    return "not a regular file";
}

} // namespace

std::string Input::failed(int code)
{
    m_error = code;
    m_noMemory = code == ENOMEM;
    return std::strerror(code);
}

bool Input::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity && m_bytes)
        return true;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity]);
    if (!bytes)
        return false;
    // Huge pages for a reading on several threads: a large file's bytes are
    // read several times over (wide-metadata on eight threads: 0.78 s,
    // 0.45 s with them, 0.41 s mapped). One thread is left without: it
    // would wait alone while the system gathers each huge page (2.9 to
    // 6.2 s there).
    if (m_hugePages)
        adviseHugePages(bytes.get(), capacity);
    if (m_size != 0)
        std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
    return true;
}

// A regular file of `size` bytes by fstat, read in parts by up to `jobs`
// threads, then on to its end: fewer bytes are a file cut short, more a
// file that grew, read on as far as the limit.
bool Input::readRegular(int fd, std::uint64_t size, unsigned jobs, std::string &problem)
{
    constexpr std::size_t part = std::size_t{4} << 20;
    if (!reserve(static_cast<std::size_t>(size))) {
        problem = failed(ENOMEM);
        return false;
    }
    std::size_t const parts = (static_cast<std::size_t>(size) + part - 1) / part;
    std::atomic<bool> shorter{false};
    std::atomic<std::size_t> firstPart{0}; // the bytes of the first part
    std::atomic<int> failure{0};
    forEachItem(threadsFor(jobs, static_cast<std::size_t>(size), 4 * part), parts, [&](std::size_t, std::size_t i) {
        std::size_t const from = i * part;
        std::size_t const length = std::min<std::size_t>(part, static_cast<std::size_t>(size) - from);
        ssize_t const got = readSome(fd, m_bytes.get() + from, length, static_cast<off_t>(from));
        if (got < 0)
            failure.store(errno);
        else if (static_cast<std::size_t>(got) < length)
            shorter.store(true);
        if (i == 0 && got >= 0)
            firstPart.store(static_cast<std::size_t>(got));
        return got == static_cast<ssize_t>(length);
    });
    if (failure.load() != 0) {
        problem = failed(failure.load());
        return false;
    }
    if (shorter.load()) {
        // A file of /sys says it has a page of bytes and has fewer: its
        // size stays as it was, where a file cut short says its new one.
        struct stat now {};
        if (parts != 1 || ::fstat(fd, &now) != 0 || static_cast<std::uint64_t>(now.st_size) != size) {
            problem = cutShortProblem;
            return false;
        }
        size = firstPart.load();
    }
    m_size = static_cast<std::size_t>(size);
    if (::lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) {
        problem = failed(errno);
        return false;
    }
    return readToEnd(fd, problem);
}

// Reads on from where the descriptor stands to the end of the file, for
// what fstat does not tell the size of: standard input, a file of /proc,
// a file that grows.
bool Input::readToEnd(int fd, std::string &problem)
{
    for (;;) {
        if (m_size == m_capacity) {
            // Full: one byte says whether there is more, before the buffer
            // grows for it.
            char probe = 0;
            ssize_t const n = readSome(fd, &probe, 1, -1);
            if (n <= 0) {
                if (n < 0)
                    problem = failed(errno);
                return n == 0;
            }
            if (m_size >= maxFileSize) {
                problem = tooLarge();
                m_error = EFBIG;
                return false;
            }
            std::size_t const grown = std::max<std::size_t>(m_capacity * 2, std::size_t{1} << 16);
            if (!reserve(static_cast<std::size_t>(std::min<std::uint64_t>(grown, maxFileSize)))) {
                problem = failed(ENOMEM);
                return false;
            }
            m_bytes[m_size++] = probe;
        }
        ssize_t const n = readSome(fd, m_bytes.get() + m_size, m_capacity - m_size, -1);
        if (n < 0) {
            problem = failed(errno);
            return false;
        }
        m_size += static_cast<std::size_t>(n);
        if (m_size < m_capacity)
            return true;
    }
}

bool Input::read(std::string const &path, std::string &problem, unsigned jobs, Dash dash)
{
    m_size = 0;
    m_error = 0;
    m_noMemory = false;
    m_hugePages = jobs > 1;
    bool const standardInput = dash == Dash::standardInput && path == "-";
    // Without O_NONBLOCK, the open of a FIFO waits for a writer, for ever
    // should none come; the descriptor is made blocking again once fstat
    // has said it is a regular file.
    int const fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        problem = failed(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        problem = failed(errno);
    } else if (S_ISDIR(st.st_mode)) {
        problem = "a folder, not a file";
        m_error = EISDIR;
        ok = false;
    } else if (standardInput
               && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::isatty(fd) == 1)) {
        // Given on purpose, and read from where it stands to its end; a
        // regular file into a buffer of its size.
        auto const size = static_cast<std::uint64_t>(S_ISREG(st.st_mode) ? st.st_size : 0);
        if (!reserve(static_cast<std::size_t>(std::min(size, maxFileSize)))) {
            problem = failed(ENOMEM);
            ok = false;
        } else {
            ok = readToEnd(fd, problem);
        }
    } else if (S_ISREG(st.st_mode)) {
        int const flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
            problem = failed(errno);
            ok = false;
        } else if (static_cast<std::uint64_t>(st.st_size) > maxFileSize) {
            problem = tooLarge();
            m_error = EFBIG;
            ok = false;
        } else {
            // A file of /proc says it has no bytes: it is read to its end.
            ok = readRegular(fd, static_cast<std::uint64_t>(st.st_size), jobs, problem);
        }
    } else {
        problem = kindOf(st.st_mode);
        ok = false;
    }
    if (!standardInput)
        ::close(fd);
    if (!ok)
        m_size = 0;
    return ok;
}

} // namespace velmarin::quillmesh::designdescription::loader
