#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

int runAs(Writer const &writer, std::function<int()> const &job, unsigned seconds)
{
    pid_t const child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        bool const same = writer.uid == ::geteuid() && writer.realUid == ::getuid();
        if (!same
            && (::setgroups(writer.groups.size(), writer.groups.data()) != 0
                || ::setresgid(writer.gid, writer.gid, writer.gid) != 0
                || ::setresuid(writer.realUid, writer.uid, writer.uid) != 0))
            ::_exit(255);
        ::_exit(job() & 0xFF);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the child as " << writer.what << " did not finish (status " << status << ")";
        return -1;
    }
    EXPECT_NE(WEXITSTATUS(status), 255) << "the child could not become " << writer.what;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

Folder::Folder(uid_t owner, mode_t mode)
    : TempDir("/tmp")
{
    if (::geteuid() == 0) {
        EXPECT_EQ(::chown(path().c_str(), owner, owner), 0) << path();
    }
    EXPECT_EQ(::chmod(path().c_str(), mode), 0) << path();
}

struct stat statOf(fs::path const &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

void plantFile(fs::path const &path, uid_t owner, gid_t group, mode_t mode)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << oldBytes;
    EXPECT_EQ(::chown(path.c_str(), owner, group), 0) << path;
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string drain(int fd)
{
    std::string bytes;
    char chunk[65536];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
}

} // namespace testsupport
