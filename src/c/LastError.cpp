/*
 * Keeps one error record per thread and turns it into the texts and numbers that callers read
 * back. A failure goes through fail(), which overwrites the whole record and hands the code back,
 * so a caller can return it directly. A refused document goes through failWithFinding(), which
 * calls fail() first and then adds the place of the finding. The reading functions only look at
 * the calling thread's record, and the texts they return lie inside it, so the next failure on
 * that thread overwrites them.
 */
#include "LastError.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <cerrno>
#  include <locale.h> // NOLINT(modernize-deprecated-headers): newlocale() is POSIX, not in <clocale>
#endif

namespace velmarin::quillmesh::designdescription::detail {

namespace {

struct ErrorRecord {
    dd_status code = DD_OK;
    int osCode = 0;
    char message[1024] = "";
    // Of a refused document; cut short past their size.
    char pointer[1024] = "";
    char reason[512] = "";
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

// Kept in the library, per thread: errno does not cross between the C
// runtimes of a DLL and its host, and the host never frees our memory.
thread_local ErrorRecord lastRecord;

// The system's message for `code`, in English whatever the host's locale.
void systemMessage(int code, char *text, std::size_t size) noexcept
{
#if defined(_WIN32)
    // No insert arguments are passed, so inserts such as %1 must be ignored, or the call would
    // look for them.
    DWORD const length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(code),
                         MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, static_cast<DWORD>(size), nullptr);
    if (length == 0) {
        std::snprintf(text, size, "system error %d", code);
        return;
    }
    // The system ends its messages with a line end.
    std::size_t end = length;
    // Strips trailing dots and blanks as well, so "Access is denied.\r\n" becomes "Access is
    // denied" and reads on as part of the longer message.
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ' || text[end - 1] == '.'))
        --end;
    text[end] = '\0';
#else
    // Made once, on first use, and kept for the life of the process; strerror_l() takes it as an
    // argument, so the host's own locale is not touched.
    static locale_t const english = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (english == static_cast<locale_t>(nullptr)) {
        std::snprintf(text, size, "system error %d", code);
        return;
    }
    std::snprintf(text, size, "%s", ::strerror_l(code, english));
#endif
}

} // namespace

dd_status fail(dd_status code, char const *function, char const *cause, int osCode) noexcept
{
    ErrorRecord &record = lastRecord;
    record.code = code;
    record.osCode = osCode;
    record.pointer[0] = '\0';
    record.reason[0] = '\0';
    record.offset = record.line = record.column = 0;
    int const written = std::snprintf(record.message, sizeof record.message, "%s: %s", function, cause);
    // snprintf() returns the length the whole text would have had, so a cut message gives 1024 or
    // more and gets no system text. The largest length let through is 1020: the separator then
    // takes 1020 and 1021, leaving two bytes, one character and the final null.
    if (osCode != 0 && written > 0 && static_cast<std::size_t>(written) < sizeof record.message - 3) {
        std::size_t const used = static_cast<std::size_t>(written);
        // Three bytes take the null along, so the message is terminated even before the system's
        // text is written over that null.
        std::memcpy(record.message + used, ": ", 3);
        systemMessage(osCode, record.message + used + 2, sizeof record.message - used - 2);
    }
    return code;
}

dd_status failWithFinding(dd_status code, char const *function, FindingPlace const &finding) noexcept
{
    char cause[768];
    std::snprintf(cause, sizeof cause, "line %llu, column %llu (byte %llu): %s: %s",
                  static_cast<unsigned long long>(finding.line), static_cast<unsigned long long>(finding.column),
                  static_cast<unsigned long long>(finding.offset),
                  finding.pointer[0] == '\0' ? "(the document)" : finding.pointer, finding.reason);
    // Must come before the fields below are filled, because fail() empties them. For the same
    // reason the finding's texts must not lie in this thread's record.
    fail(code, function, cause);
    ErrorRecord &record = lastRecord;
    std::snprintf(record.pointer, sizeof record.pointer, "%s", finding.pointer);
    std::snprintf(record.reason, sizeof record.reason, "%s", finding.reason);
    record.offset = finding.offset;
    record.line = finding.line;
    record.column = finding.column;
    return code;
}

int systemError() noexcept
{
#if defined(_WIN32)
    // Any system call in between may replace this value, so it has to be read straight after the
    // call that failed.
    return static_cast<int>(::GetLastError());
#else
    return errno;
#endif
}

dd_status lastError() noexcept
{
    return lastRecord.code;
}

int lastOsError() noexcept
{
    return lastRecord.osCode;
}

char const *lastErrorMessage() noexcept
{
    return lastRecord.message;
}

FindingPlace lastFinding() noexcept
{
    // A reference, not a copy: the returned pointers lead into the record and would dangle if they
    // led into a local.
    ErrorRecord const &record = lastRecord;
    return FindingPlace{record.pointer, record.reason, record.offset, record.line, record.column};
}

} // namespace velmarin::quillmesh::designdescription::detail
