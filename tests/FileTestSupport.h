#ifndef DESIGNDESCRIPTION_TESTS_FILETESTSUPPORT_H
#define DESIGNDESCRIPTION_TESTS_FILETESTSUPPORT_H

// What the POSIX tests of saving among other users' files share: folders
// that those users can enter, files planted for them, children that act as
// them, and what a path or a pipe holds afterwards. Giving files to other
// users and acting as them needs root.

#include "StreamSupport.h"

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace testsupport {

// Who a child acts as: `uid` is the effective user, and the real one unless
// `realUid` says otherwise.
struct Writer {
    char const *what;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
    uid_t realUid = uid;
};

// Runs `job` in a child as `writer` (this process's own user stays as it
// is), ended by an alarm after `seconds`; returns what the job returns (an
// errno, 0 for success), or -1 when the child could not take the user or
// did not finish, which fails the test.
int runAs(Writer const &writer, std::function<int()> const &job, unsigned seconds = 20);

// A folder right below /tmp, whatever TMPDIR says, with the owner (where
// this process is root) and the mode given: the build tree may lie where
// other users cannot enter.
class Folder : public TempDir {
public:
    Folder(uid_t owner, mode_t mode);
};

struct stat statOf(fs::path const &path);

// A file of oldBytes with the owner, group and mode given.
void plantFile(fs::path const &path, uid_t owner, gid_t group, mode_t mode);

// What the reading end of a pipe or FIFO holds now; the writer is done.
std::string drain(int fd);

} // namespace testsupport

#endif
