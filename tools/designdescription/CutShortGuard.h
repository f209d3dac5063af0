#ifndef DESIGNDESCRIPTION_TOOLS_CUTSHORTGUARD_H
#define DESIGNDESCRIPTION_TOOLS_CUTSHORTGUARD_H

#include "InputFile.h"

#include <string>

namespace ddtool {

// The reader reads files into memory of its own (see InputFile.h) and arms
// no guard any more; the class stays while the commands still declare one.
//
// A mapped file that someone else cuts short while it is read faults with
// SIGBUS on the pages past its new end, in whichever thread reads them. No
// reading can go on from there, so while a guard watches an input, such a
// fault writes the guard's message to its descriptor and ends the program
// with exit status 2, as for any file that cannot be read, where the kernel
// would kill it with a core dump. A fault anywhere else goes to the handler
// that was there before. One guard watches at a time.
class CutShortGuard {
public:
    CutShortGuard() = default;
    ~CutShortGuard();
    CutShortGuard(CutShortGuard const &) = delete;
    CutShortGuard &operator=(CutShortGuard const &) = delete;

    // Watches the input's bytes until the guard is destroyed or watches
    // another. `message` is written whole, as it stands, to `fd`.
    void watch(Input const &input, int fd, std::string message);

private:
    bool m_watching = false;
};

} // namespace ddtool

#endif
