#include "NativeFile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#ifndef WIN32_LEAN_AND_MEAN
#  define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#  define NOMINMAX
#endif
#include <windows.h>

namespace velmarin::quillmesh::core::io::detail {

namespace {

// The longest name a folder takes; the temporary name is cut to fit it.
constexpr std::size_t maxName = 255;
constexpr wchar_t tempTemplate[] = L".00000000.tmp";

HANDLE handleOf(void *handle) noexcept
{
    return static_cast<HANDLE>(handle);
}

// Eight hex digits that differ between calls, threads and processes. Not for
// secrecy: CREATE_NEW makes any name safe, this only makes a clash unlikely.
void fillSuffix(wchar_t *digits) noexcept
{
    static std::atomic<std::uint32_t> counter{0};
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    std::uint64_t x = (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32)
        ^ static_cast<std::uint64_t>(now.QuadPart)
        ^ (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    for (int i = 0; i < 8; ++i, x >>= 4)
        digits[i] = L"0123456789abcdef"[x & 0xFu];
}

// The path of the file that a handle is open on, links resolved.
bool finalPath(HANDLE handle, std::wstring &out)
{
    DWORD const flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD const size = ::GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
    if (size == 0)
        return false;
    out.assign(size, L'\0');
    DWORD const n = ::GetFinalPathNameByHandleW(handle, &out[0], size, flags);
    if (n == 0 || n >= size)
        return false;
    out.resize(n);
    return true;
}

} // namespace

NativeFile::~NativeFile()
{
    discard();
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
    if (m_handle != nullptr || m_path.empty()) {
        ::SetLastError(m_handle != nullptr ? ERROR_BUSY : ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Opening the target for writing without truncating it tells whether it
    // exists, what it is and that it may be written, and changes nothing in
    // it. A folder or a read-only file fails here.
    HANDLE const existing =
        ::CreateFileW(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    m_replace = existing != INVALID_HANDLE_VALUE;
    if (!m_replace && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    // Not found, yet the name is taken: a link that points to nothing. Its
    // target is not looked for; the link is left alone and opening fails.
    if (!m_replace && ::GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    bool resolved = true;
    try {
        m_target = m_path;
        if (m_replace) {
            // A device or a pipe cannot be replaced; it takes the bytes itself.
            if (::GetFileType(existing) != FILE_TYPE_DISK) {
                m_handle = existing;
                return true;
            }
            // Hidden, system and not indexed are the file's, and stay. The
            // system does not carry them over in every version.
            DWORD constexpr keep = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
            BY_HANDLE_FILE_INFORMATION info{};
            m_kept = ::GetFileInformationByHandle(existing, &info) ? info.dwFileAttributes & keep : 0;
            // A link stays, and the file it points to is replaced.
            DWORD const attributes = ::GetFileAttributesW(m_path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                resolved = finalPath(existing, m_target);
            ::CloseHandle(existing);
        }
    } catch (...) {
        if (m_replace)
            ::CloseHandle(existing);
        throw;
    }
    if (!resolved)
        return false;

    // "<folder>\.<name>.<suffix>.tmp"; the name is cut between characters.
    std::size_t const slash = m_target.find_last_of(L"\\/:");
    std::size_t const start = slash == std::wstring::npos ? 0 : slash + 1;
    if (start == m_target.size())
        return false;
    std::size_t keep = std::min(m_target.size() - start, maxName - 1 - (sizeof tempTemplate / sizeof(wchar_t) - 1));
    while (keep > 0 && m_target[start + keep] >= 0xDC00 && m_target[start + keep] <= 0xDFFF)
        --keep;
    std::wstring temp = m_target.substr(0, start) + L"." + m_target.substr(start, keep) + tempTemplate;
    wchar_t *const digits = &temp[start + keep + 2];
    // The old file's name while it is being replaced: the same, but ".bak".
    std::wstring backup;
    if (m_replace)
        backup = temp.substr(0, temp.size() - 3) + L"bak";

    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        fillSuffix(digits);
        // CREATE_NEW fails on any name that is taken, a link included.
        handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD const error = ::GetLastError();
        if (handle == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (m_replace)
        std::copy_n(digits, 8, &backup[start + keep + 2]);
    m_handle = handle;
    m_temp = std::move(temp);
    m_backup = std::move(backup);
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
        if (!::WriteFile(handleOf(m_handle), bytes, chunk, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool NativeFile::commit() noexcept
{
    if (m_handle == nullptr)
        return false;
    HANDLE const handle = handleOf(m_handle);
    m_handle = nullptr;
    // A device or a pipe is only closed: flushing a pipe would wait for its
    // reader.
    if (m_temp.empty())
        return ::CloseHandle(handle) != 0;
    bool ok = ::FlushFileBuffers(handle) != 0;
    ok = ::CloseHandle(handle) != 0 && ok;
    // A file just written is one to archive, whatever the old one was. The
    // attributes only say how the file is shown and kept: one the new file
    // does not take is lost, and the save goes on.
    if (ok && m_replace && m_kept != 0)
        ::SetFileAttributesW(m_temp.c_str(), m_kept | FILE_ATTRIBUTE_ARCHIVE);
    if (ok && m_replace)
        ok = replaceTarget();
    else if (ok)
        ok = ::MoveFileExW(m_temp.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (ok)
        m_temp.clear();
    discard();
    return ok;
}

// Puts the temporary file in place of an existing target, keeping the old
// file's attributes and security. The old file goes to a backup name first,
// so that it is never lost when the replacement stops halfway: without one,
// a failure can leave the old file deleted. What a failure left behind is
// read from which names exist, not from the error code alone.
bool NativeFile::replaceTarget() noexcept
{
    // A name nobody uses, so that no one else's file is overwritten.
    wchar_t *const digits = &m_backup[m_backup.size() - 12];
    bool unused = false;
    for (int attempt = 0; attempt < 100 && !unused; ++attempt) {
        if (attempt > 0)
            fillSuffix(digits);
        unused = ::GetFileAttributesW(m_backup.c_str()) == INVALID_FILE_ATTRIBUTES
            && ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    if (!unused)
        return false;

    if (::ReplaceFileW(m_target.c_str(), m_temp.c_str(), m_backup.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
        // Once the new file is in place the old one is only a copy: should
        // it fail to go, the save has still succeeded.
        ::DeleteFileW(m_backup.c_str());
        return true;
    }
    auto const exists = [](std::wstring const &path) noexcept {
        return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    if (!exists(m_temp)) {
        // Never documented: the new file left its name. Nothing is deleted,
        // as what is left may be the only copy of either file.
        m_temp.clear();
        return false;
    }
    if (exists(m_target)) {
        // Nothing was renamed, or it was put back: the old file is at the
        // path, and a backup can only be a copy of it.
        ::DeleteFileW(m_backup.c_str());
        return false;
    }
    // The old file was moved to the backup name, and the new one was not
    // moved in. Neither rename replaces a file that has appeared since.
    if (::MoveFileExW(m_temp.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        m_temp.clear();
        ::DeleteFileW(m_backup.c_str());
        return true;
    }
    if (exists(m_backup) && ::MoveFileExW(m_backup.c_str(), m_target.c_str(), MOVEFILE_WRITE_THROUGH))
        return false;
    // The system takes neither file back to the path: both stay, under their
    // hidden names, rather than lose either.
    m_temp.clear();
    return false;
}

void NativeFile::discard() noexcept
{
    // The cause of a failure outlives the clean-up after it.
    DWORD const cause = ::GetLastError();
    if (m_handle != nullptr)
        ::CloseHandle(handleOf(m_handle));
    m_handle = nullptr;
    // A removal that fails is tried again, a virus scanner or indexer may
    // hold the file for a moment: a file left here would never be removed
    // by anyone.
    for (int attempt = 0; attempt < 3 && !m_temp.empty(); ++attempt) {
        if (attempt > 0)
            ::Sleep(10);
        if (::DeleteFileW(m_temp.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND)
            m_temp.clear();
    }
    m_temp.clear();
    ::SetLastError(cause);
}

} // namespace velmarin::quillmesh::core::io::detail
