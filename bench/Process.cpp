/*
 * Starts this executable again with its standard output on a pipe, collects that output and waits
 * for the exit status. Complete lines are passed to the callback while the child is still running.
 */
#include "Process.h"

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

ChildResult runSelf(std::vector<std::string> const &args, std::function<void(std::string const &)> const &onLine)
{
    ChildResult result;
    std::string const self = "/proc/self/exe";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(self.c_str()));
    for (std::string const &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec matters because several threads may spawn at once: another child that
    // inherited the write end would hold back this pipe's end of file. The dup2 copy in the child
    // does not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    // The parent closes its own write end after this, or read would never see the end.
    int const spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return result;
    }
    char buffer[4096];
    std::size_t lineStart = 0;
    for (;;) {
        ssize_t const n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        // lineStart carries over between reads, so a line split across two buffers is delivered
        // once, whole. A last line without a newline stays in output but does not reach onLine.
        while ((end = result.output.find('\n', lineStart)) != std::string::npos) {
            if (onLine)
                onLine(result.output.substr(lineStart, end - lineStart));
            lineStart = end + 1;
        }
    }
    ::close(fds[0]);
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

} // namespace bench
