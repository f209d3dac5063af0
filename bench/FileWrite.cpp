/*
 * Writes a string to a file through plain system calls, with success reported only if every step
 * worked.
 */
#include "Contenders.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

bool writeBytes(char const *path, std::string const &bytes, bool sync)
{
    int const fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    char const *data = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    // If 60 of 100 bytes are taken, the next call starts at byte 60 with 40 left. An interrupted
    // call is repeated; a result of 0 counts as failure, so the loop cannot spin.
    while (left > 0) {
        ssize_t const n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok && sync && ::fsync(fd) != 0)
        ok = false;
    // The descriptor is closed on failure too, and an error from close makes the result false.
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

} // namespace bench
