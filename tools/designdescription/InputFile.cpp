#include "InputFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ddtool {

namespace {

bool readAll(int fd, char *into, std::size_t size, std::size_t &got)
{
    got = 0;
    while (got < size) {
        ssize_t const n = ::read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string tooLarge()
{
    return "larger than 4 GiB, the most this reader takes";
}

} // namespace

Input::~Input()
{
    if (m_mapping != nullptr)
        ::munmap(m_mapping, m_mapped);
}

// The file mapped over the start of a zeroed anonymous mapping one padding
// larger, so that the bytes past the file's end read as zero wherever its
// last page ends. The pages come in as they are first read, by the threads
// that read them, where populating the mapping would fault them all in
// here, on one thread.
bool Input::map(int fd, std::size_t size)
{
    auto const page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t const total = (size + simdjson::SIMDJSON_PADDING + page - 1) / page * page;
    void *const region = ::mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return false;
    if (size != 0 && ::mmap(region, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        ::munmap(region, total);
        return false;
    }
    m_mapping = region;
    m_mapped = total;
    m_data = static_cast<char const *>(region);
    m_size = size;
    return true;
}

bool Input::read(std::string const &path, std::string &problem)
{
    simdjson::padded_string &bytes = m_buffer;
    bool const standardInput = path == "-";
    int const fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && S_ISDIR(st.st_mode)) {
        problem = "a folder, not a file";
        ok = false;
    } else if (ok && S_ISREG(st.st_mode)) {
        // A regular file is read in one piece of its size.
        if (static_cast<std::uint64_t>(st.st_size) > maxFileSize) {
            problem = tooLarge();
            ok = false;
        } else if (map(fd, static_cast<std::size_t>(st.st_size))) {
            ok = true;
        } else {
            auto const size = static_cast<std::size_t>(st.st_size);
            bytes = simdjson::padded_string(size);
            std::size_t got = 0;
            ok = false;
            if (bytes.data() == nullptr)
                problem = std::strerror(ENOMEM);
            else if (!readAll(fd, bytes.data(), size, got))
                problem = std::strerror(errno);
            else if (got != size)
                problem = "the file changed size while it was read";
            else
                ok = true;
        }
    } else if (ok) {
        // A pipe or a device: read until its end.
        std::vector<char> all;
        std::size_t got = 0;
        do {
            all.resize(all.size() + (std::size_t{1} << 20));
            std::size_t const start = all.size() - (std::size_t{1} << 20);
            ok = readAll(fd, all.data() + start, std::size_t{1} << 20, got);
            all.resize(start + got);
            if (all.size() > maxFileSize) {
                problem = tooLarge();
                ok = false;
            }
        } while (ok && got == std::size_t{1} << 20);
        if (ok) {
            bytes = simdjson::padded_string(all.data(), all.size());
            if (bytes.data() == nullptr) {
                problem = std::strerror(ENOMEM);
                ok = false;
            }
        } else if (problem.empty())
            problem = std::strerror(errno);
    } else {
        problem = std::strerror(errno);
    }
    if (!standardInput)
        ::close(fd);
    if (ok && m_mapping == nullptr) {
        m_data = m_buffer.data();
        m_size = m_buffer.size();
    }
    return ok;
}

} // namespace ddtool
