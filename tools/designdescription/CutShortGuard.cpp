#include "CutShortGuard.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace ddtool {

namespace {

// Set before the threads that read the input start, and cleared after they
// are joined, so the handler sees them settled.
std::uintptr_t watchedBegin = 0;
std::uintptr_t watchedEnd = 0;
std::string watchedMessage;
int watchedFd = 2;
struct sigaction previous {};

void onBusError(int signal, siginfo_t *info, void *context)
{
    auto const at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code == BUS_ADRERR && at >= watchedBegin && at < watchedEnd) {
        // Only what is safe in a signal handler: write and _exit.
        char const *text = watchedMessage.data();
        std::size_t left = watchedMessage.size();
        while (left > 0) {
            ssize_t const n = ::write(watchedFd, text, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(2);
    }
    // Not the input's: the disposition from before takes it.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    // The default action, on return, for a fault and a sent signal alike.
    ::sigaction(SIGBUS, &previous, nullptr);
    ::raise(signal);
}

} // namespace

void CutShortGuard::watch(Input const &input, int fd, std::string message)
{
    if (!m_watching) {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        if (::sigaction(SIGBUS, &action, &previous) != 0)
            return;
        m_watching = true;
    }
    watchedMessage = std::move(message);
    watchedFd = fd;
    watchedBegin = reinterpret_cast<std::uintptr_t>(input.data());
    watchedEnd = watchedBegin + input.size();
}

CutShortGuard::~CutShortGuard()
{
    if (!m_watching)
        return;
    ::sigaction(SIGBUS, &previous, nullptr);
    watchedBegin = watchedEnd = 0;
}

} // namespace ddtool
