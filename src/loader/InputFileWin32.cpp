/*
 * Reads a whole file on Windows into the buffer that Input owns, on the calling thread alone.
 * read() converts the path to UTF-16, turns away folders and whatever is not a disk file, reads as
 * many bytes as the size promised, then reads on until a read leaves room in the buffer. reserve()
 * supplies that buffer and carries the first m_size bytes over when it grows, so m_size must be
 * right before each call. failed() keeps a system code and yields its sentence.
 */
#include "InputFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <windows.h>

namespace velmarin::quillmesh::designdescription::loader {

namespace {

// The sentences of the few failures a person meets; the code for others.
std::string describe(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "Cannot allocate memory";
    case ERROR_NO_UNICODE_TRANSLATION:
        return "the path is not UTF-8";
    default:
        return "Windows error " + std::to_string(code);
    }
}

// Reads up to `size` bytes; how many it got, fewer only at the end of the
// file. False with GetLastError() on an error.
bool readSome(HANDLE file, char *into, std::size_t size, std::size_t &got)
{
    got = 0;
    while (got < size) {
        // ReadFile counts in a DWORD, so a longer read goes in steps of at most 1 GiB: 5 GiB take
        // at least five.
        DWORD const ask = static_cast<DWORD>(std::min<std::size_t>(size - got, DWORD{1} << 30));
        DWORD n = 0;
        if (!ReadFile(file, into + got, ask, &n, nullptr))
            return false;
        if (n == 0)
            break;
        got += n;
    }
    return true;
}

} // namespace

std::string Input::failed(int code)
{
    m_error = code;
    m_noMemory = code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY;
    return describe(static_cast<DWORD>(code));
}

bool Input::reserve(std::size_t capacity)
{
    // A request for 0 bytes fits a capacity of 0, so the pointer is tested too: the first call
    // must still allocate.
    if (capacity <= m_capacity && m_bytes)
        return true;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity == 0 ? 1 : capacity]);
    if (!bytes)
        return false;
    if (m_size != 0)
        std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
    return true;
}

bool Input::read(std::string const &path, std::string &problem, unsigned, Dash)
{
    m_size = 0;
    m_error = 0;
    m_noMemory = false;
    // The length -1 counts the terminating null, so even an empty path gives 1 and 0 means
    // failure.
    int const wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
    if (wideLength <= 0) {
        problem = failed(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide.data(), wideLength);
    // Asked before the open, which refuses a folder with a mere access error. A missing path gives
    // all bits set, hence the first test; CreateFileW then supplies the code.
    DWORD const attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = "a folder, not a file";
        m_error = ERROR_DIRECTORY;
        return false;
    }
    HANDLE const file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        problem = failed(static_cast<int>(GetLastError()));
        return false;
    }
    bool ok = false;
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        // A pipe, a console or a device such as NUL: never waited on.
        problem = "not a regular file";
    } else if (!GetFileSizeEx(file, &size)) {
        problem = failed(static_cast<int>(GetLastError()));
    } else if (static_cast<std::uint64_t>(size.QuadPart) > std::numeric_limits<std::size_t>::max() / 2) {
        problem = "larger than this system can hold in memory";
    } else if (!reserve(static_cast<std::size_t>(size.QuadPart))) {
        problem = failed(ERROR_NOT_ENOUGH_MEMORY);
    } else {
        std::size_t const expected = static_cast<std::size_t>(size.QuadPart);
        std::size_t got = 0;
        if (!readSome(file, m_bytes.get(), expected, got)) {
            problem = failed(static_cast<int>(GetLastError()));
        } else if (got < expected) {
            problem = cutShortProblem;
        } else {
            // Set before the loop, whose reserve() copies just m_size bytes.
            m_size = got;
            ok = true;
            // A file that grew is read on to its end.
            for (;;) {
                // A new buffer is exactly full here, so it grows even when the file did not: 10
                // bytes go to 65536, the next read gets 0, and 10 < 65536 ends the loop.
                if (m_size == m_capacity && !reserve(std::max<std::size_t>(m_capacity * 2, std::size_t{1} << 16))) {
                    problem = failed(ERROR_NOT_ENOUGH_MEMORY);
                    ok = false;
                    break;
                }
                std::size_t more = 0;
                if (!readSome(file, m_bytes.get() + m_size, m_capacity - m_size, more)) {
                    problem = failed(static_cast<int>(GetLastError()));
                    ok = false;
                    break;
                }
                m_size += more;
                if (m_size < m_capacity)
                    break;
            }
        }
    }
    CloseHandle(file);
    // A partial reading is not handed out; the buffer stays for the next one.
    if (!ok)
        m_size = 0;
    return ok;
}

} // namespace velmarin::quillmesh::designdescription::loader
