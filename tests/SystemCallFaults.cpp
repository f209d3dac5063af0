#include "SystemCallFaults.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace systemcallfaults {

namespace {

// Filled without allocating: the calls run inside the code under test.
constexpr int maxCalls = 512;
struct State {
    std::atomic<bool> armed{false};
    Plan plan;
    int count = 0;
    bool removalPending = false;
    char const *names[maxCalls] = {};
};
State state;

template <typename Function>
Function next(char const *name)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// What the hook of one call does: the real call, or the planned fault.
enum class Step { run, fail, shortWrite, killAfter };

Step enter(char const *name)
{
    if (!state.armed.load(std::memory_order_relaxed))
        return Step::run;
    int const k = state.count++;
    if (k < maxCalls)
        state.names[k] = name;
    Plan const &plan = state.plan;
    if (state.removalPending && name[0] == 'u') { // unlinkat
        state.removalPending = false;
        errno = EIO;
        return Step::fail;
    }
    if (k != plan.target)
        return Step::run;
    state.removalPending = plan.failNextRemoval;
    switch (plan.action) {
    case Action::none:
        return Step::run;
    case Action::fail:
        errno = plan.error;
        return Step::fail;
    case Action::shortWrite:
        return Step::shortWrite;
    case Action::killBefore:
        ::raise(SIGKILL);
        return Step::fail;
    case Action::killAfter:
        return Step::killAfter;
    }
    return Step::run;
}

template <typename Call>
auto hook(char const *name, Call call)
{
    Step const step = enter(name);
    if (step == Step::fail)
        return decltype(call())(-1);
    auto const result = call();
    if (step == Step::killAfter)
        ::raise(SIGKILL);
    return result;
}

} // namespace

void arm(Plan const &plan)
{
    state.plan = plan;
    state.count = 0;
    state.removalPending = false;
    state.armed.store(true);
}

std::vector<std::string> disarm()
{
    state.armed.store(false);
    std::vector<std::string> names;
    for (int k = 0; k < state.count && k < maxCalls; ++k)
        names.emplace_back(state.names[k]);
    return names;
}

} // namespace systemcallfaults

using systemcallfaults::hook;
using systemcallfaults::next;

// The hooks, in place of the C library's functions of the same names.
extern "C" {

int openat(int dirFd, char const *path, int flags, ...)
{
    static auto const real = next<int (*)(int, char const *, int, ...)>("openat");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && systemcallfaults::state.armed
        && systemcallfaults::state.plan.noUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // Creating a name is told apart from opening one.
    return hook((flags & O_CREAT) != 0 ? "openat+create" : "openat", [&] { return real(dirFd, path, flags, mode); });
}

ssize_t write(int fd, void const *data, size_t size)
{
    static auto const real = next<ssize_t (*)(int, void const *, size_t)>("write");
    systemcallfaults::Step const step = systemcallfaults::enter("write");
    if (step == systemcallfaults::Step::fail)
        return -1;
    ssize_t const n = real(fd, data, step == systemcallfaults::Step::shortWrite && size > 1 ? size / 2 : size);
    if (step == systemcallfaults::Step::killAfter)
        ::raise(SIGKILL);
    return n;
}

// The argument is read as a pointer, as the C library itself reads it.
int fcntl(int fd, int command, ...)
{
    static auto const real = next<int (*)(int, int, ...)>("fcntl");
    va_list args;
    va_start(args, command);
    void *const argument = va_arg(args, void *);
    va_end(args);
    return hook("fcntl", [&] { return real(fd, command, argument); });
}

int close(int fd)
{
    static auto const real = next<int (*)(int)>("close");
    systemcallfaults::Step const step = systemcallfaults::enter("close");
    // As on Linux: the descriptor is gone whatever close reports.
    int const result = real(fd);
    if (step == systemcallfaults::Step::killAfter)
        ::raise(SIGKILL);
    return step == systemcallfaults::Step::fail ? -1 : result;
}

// `except` is noexcept where the C library declares the function so.
#define DESIGNDESCRIPTION_HOOK(result, name, parameters, arguments, except)                                            \
  result name parameters except                                                                                        \
  {                                                                                                                    \
    static auto const real = next<result(*) parameters>(#name); /* NOLINT(bugprone-macro-parentheses) */               \
    return hook(#name, [&] { return real arguments; });                                                                \
  }

DESIGNDESCRIPTION_HOOK(int, fsync, (int fd), (fd), )
DESIGNDESCRIPTION_HOOK(int, poll, (pollfd * fds, nfds_t count, int timeout), (fds, count, timeout), )
DESIGNDESCRIPTION_HOOK(int, fstat, (int fd, struct stat *st), (fd, st), noexcept)
DESIGNDESCRIPTION_HOOK(int, stat, (char const *path, struct stat *st), (path, st), noexcept)
DESIGNDESCRIPTION_HOOK(int, fstatat, (int dirFd, char const *path, struct stat *st, int flags),
                       (dirFd, path, st, flags), noexcept)
DESIGNDESCRIPTION_HOOK(ssize_t, readlinkat, (int dirFd, char const *path, char *out, size_t size),
                       (dirFd, path, out, size), noexcept)
DESIGNDESCRIPTION_HOOK(int, faccessat, (int dirFd, char const *path, int mode, int flags), (dirFd, path, mode, flags),
                       noexcept)
DESIGNDESCRIPTION_HOOK(int, fchown, (int fd, uid_t uid, gid_t gid), (fd, uid, gid), noexcept)
DESIGNDESCRIPTION_HOOK(int, fchmod, (int fd, mode_t mode), (fd, mode), noexcept)
DESIGNDESCRIPTION_HOOK(int, linkat, (int fromDir, char const *from, int toDir, char const *to, int flags),
                       (fromDir, from, toDir, to, flags), noexcept)
DESIGNDESCRIPTION_HOOK(int, renameat, (int fromDir, char const *from, int toDir, char const *to),
                       (fromDir, from, toDir, to), noexcept)
DESIGNDESCRIPTION_HOOK(int, renameat2, (int fromDir, char const *from, int toDir, char const *to, unsigned int flags),
                       (fromDir, from, toDir, to, flags), noexcept)
DESIGNDESCRIPTION_HOOK(int, unlinkat, (int dirFd, char const *path, int flags), (dirFd, path, flags), noexcept)

#undef DESIGNDESCRIPTION_HOOK

} // extern "C"
