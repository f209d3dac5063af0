#ifndef VEXOCORE_SRC_PATHWALK_H
#define VEXOCORE_SRC_PATHWALK_H

// Where a path leads on POSIX, found as the kernel finds it, one name at a
// time, with the rules that keep a save in a shared folder from being
// steered elsewhere.

#include <string>

#include <sys/stat.h>

namespace velmarin::quillmesh::core::io::detail {

// The end of a walk.
struct PathEnd {
    enum class Kind {
        // One of this process's descriptors (/dev/stdout, /proc/self/fd/N,
        // or a link in a descriptor folder), to be written through.
        ownDescriptor,
        // Nothing by that name yet in `folder`.
        newFile,
        // `entry` stands by that name in `folder`: a file, device or pipe.
        entry,
    };
    Kind kind = Kind::newFile;
    int descriptor = -1;
    // newFile and entry: the folder, opened for its sync; the caller's to
    // close. A folder this user may write and enter but not read (a drop
    // box, 0333 or 1733) cannot be opened so: it is opened with O_PATH, for
    // the calls on its entries alone, and `folderSyncable` is false.
    int folder = -1;
    bool folderSyncable = true;
    std::string name;
    struct stat entry {};
    // The folder is sticky and writable by everyone; its owner.
    bool sharedFolder = false;
    unsigned folderOwner = 0;
};

// Walks the path (UTF-8 bytes) through every symbolic link, on the way and at
// the end, judging each in the folder where it stands. In a sticky folder
// that anyone may write to, an entry of a user who is neither this process's
// nor the folder's owner is refused (EACCES) wherever it stands. The rule
// covers that folder's own entries only: a folder that another user made in
// it is walked through, and what stands in that one, or in a sticky folder
// that only its group may write to, is judged as anywhere else. False, with
// errno set and nothing left open, when the path cannot be walked or ends in
// a folder, and (ENOTDIR) when it names one of the process's descriptors
// followed by a slash. Throws std::bad_alloc only.
bool walkPath(std::string const &path, PathEnd &end);

// The wide path (one code point per wchar_t) as the UTF-8 bytes that the
// file system takes; false for a value that is no Unicode scalar, or an
// empty path.
bool encodeUtf8(wchar_t const *path, std::string &out);

// Whether an entry of the folder may be followed, opened or replaced under
// the shared-folder rule.
bool trusted(bool sharedFolder, unsigned folderOwner, struct stat const &entry) noexcept;

} // namespace velmarin::quillmesh::core::io::detail

#endif
