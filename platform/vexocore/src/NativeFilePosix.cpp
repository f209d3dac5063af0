#include "NativeFile.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace velmarin::quillmesh::core::io::detail {

namespace {

// Encodes the wide path (one code point per wchar_t) as the UTF-8 bytes that
// the file system takes. A value that is no Unicode scalar has no such bytes.
bool encodeUtf8(wchar_t const *path, std::string &out)
{
    out.clear();
    for (; *path != L'\0'; ++path) {
        auto const c = static_cast<std::uint32_t>(*path);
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

} // namespace

NativeFile::~NativeFile()
{
    close();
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
    int fd;
    do {
        fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    m_fd = fd;
    return fd >= 0;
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

bool NativeFile::close() noexcept
{
    if (m_fd < 0)
        return false;
    int const result = ::close(m_fd);
    m_fd = -1;
    // After EINTR the descriptor is gone on Linux; do not close it twice.
    return result == 0;
}

} // namespace velmarin::quillmesh::core::io::detail
