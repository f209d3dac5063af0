#include "NativeFile.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

namespace velmarin::quillmesh::core::io::detail {

NativeFile::~NativeFile()
{
    close();
}

bool NativeFile::setPath(wchar_t const *path)
{
    if (path == nullptr || *path == L'\0') {
        m_path.clear();
        return false;
    }
    m_path = path;
    return true;
}

bool NativeFile::open()
{
    if (m_handle != nullptr || m_path.empty())
        return false;
    HANDLE const handle = ::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    m_handle = handle;
    return true;
}

bool NativeFile::isOpen() const noexcept
{
    return m_handle != nullptr;
}

bool NativeFile::writeAll(void const *data, std::size_t size) noexcept
{
    if (m_handle == nullptr)
        return false;
    auto const *bytes = static_cast<unsigned char const *>(data);
    while (size > 0) {
        DWORD const chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(static_cast<HANDLE>(m_handle), bytes, chunk, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool NativeFile::close() noexcept
{
    if (m_handle == nullptr)
        return false;
    BOOL const closed = ::CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
    return closed != 0;
}

} // namespace velmarin::quillmesh::core::io::detail
