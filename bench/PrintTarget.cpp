/*
 * Picks the path the library prints to when storage should not count, and cleans up afterwards.
 * choosePrintTarget tries a device node, then a fresh folder on tmpfs, then a regular file, and
 * carries the reason for each step down into the label. removeTargets undoes whichever choice was
 * made.
 */
#include "PrintTarget.h"

#include <designdescription/DesignDescription.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace bench {

PrintTarget choosePrintTarget(std::string const &outDir)
{
    PrintTarget target;
    // A node left at this path is removed first, because mknod fails when the path exists.
    std::string const node = outDir + "/null-device";
    ::unlink(node.c_str());
    std::string why;
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        velmarin::quillmesh::designdescription::DesignDescription probe;
        bool const written = probe.toJson(node.c_str());
        struct stat st {};
        // lstat looks at the path itself without following a link, and the device number shows
        // whether the node survived the write.
        bool const stillDevice = ::lstat(node.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
        if (written && stillDevice) {
            target.path = node;
            target.label = "the null device (a device node, which the library writes directly)";
            return target;
        }
        why = !stillDevice ? "the library replaced a device node instead of writing to it"
                           : "toJson to a device reported failure";
        ::unlink(node.c_str());
    } else {
        why = std::string("no device node could be made: ") + std::strerror(errno);
    }
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/dev/shm/designdescription-bench-XXXXXX";
    if (::mkdtemp(dir) != nullptr) {
        target.tmpfsDir = dir;
        target.path = target.tmpfsDir + "/print.json";
        target.label = "a file on tmpfs (/dev/shm; " + why + ")";
    } else {
        target.path = outDir + "/print.json";
        target.label = "a second regular file (" + why + ", and no tmpfs)";
    }
    return target;
}

void removeTargets(CaseSettings const &settings, PrintTarget const &target)
{
    ::unlink(settings.fileTarget.c_str());
    ::unlink(settings.writeFile.c_str());
    ::unlink(target.path.c_str());
    // rmdir removes only an empty folder, so the print file has to be unlinked before it.
    if (!target.tmpfsDir.empty())
        ::rmdir(target.tmpfsDir.c_str());
}

} // namespace bench
