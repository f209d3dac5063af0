#ifndef DESIGNDESCRIPTION_TESTS_SYSTEMCALLFAULTS_H
#define DESIGNDESCRIPTION_TESTS_SYSTEMCALLFAULTS_H

// The file system calls of the core library's file output, taken over by the
// test program that links this: while a plan is armed each call is counted
// and named, and the one the plan picks fails, is cut short, or kills the
// process before or after it runs. Unarmed, every call goes straight through.

#include <string>
#include <vector>

namespace systemcallfaults {

enum class Action {
    none,
    fail,       // returns -1 with the plan's errno; close still closes
    shortWrite, // a write takes half of what it is given
    killBefore, // SIGKILL instead of the call
    killAfter,  // SIGKILL once the call has run
};

struct Plan {
    int target = -1; // which call, counted from 0 after arming
    Action action = Action::none;
    int error = 0;
    // Opening a file without a name (O_TMPFILE) fails with EOPNOTSUPP,
    // uncounted, as on a file system that cannot make one.
    bool noUnnamedFiles = false;
    // After the target call, the next unlinkat fails once with EIO.
    bool failNextRemoval = false;
};

void arm(Plan const &plan);
// Stops counting; returns the names of the calls made while armed, in order
// ("openat+create" for an openat with O_CREAT).
std::vector<std::string> disarm();

} // namespace systemcallfaults

#endif
