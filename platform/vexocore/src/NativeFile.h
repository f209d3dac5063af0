#ifndef VEXOCORE_SRC_NATIVEFILE_H
#define VEXOCORE_SRC_NATIVEFILE_H

#include <cstddef>
#include <string>

#if !defined(_WIN32)
#  include "CarryOver.h"

#  include <sys/stat.h>
#endif

namespace velmarin::quillmesh::core::io::detail {

// The operating system's side of the file stream: one file written without
// buffering, which replaces the file at the path only once all of it is on
// disk. Bytes go to a new file in the target's folder that has no name yet
// where the system offers that (Linux), or else a hidden temporary name, and
// commit puts it in place of the target; until then the target is as it
// was. A path that names an existing device or pipe is written directly
// instead, since it cannot be replaced, and on POSIX a path that names one
// of the process's own descriptors is written through that descriptor. Each
// call reports success; none throws but for std::bad_alloc from open. After
// a failure errno (POSIX) or GetLastError() (Windows) holds the first cause.
class NativeFile {
public:
    NativeFile() = default;
    // Discards a file that was not committed.
    ~NativeFile();
    NativeFile(NativeFile const &) = delete;
    NativeFile &operator=(NativeFile const &) = delete;

    // Keeps what opening needs of the path. False when the path cannot name
    // a file on this system (empty, or not representable).
    bool setPath(wchar_t const *path);
    // Finds the file the path stands for (through symbolic links) and opens
    // the file that takes the bytes. Changes nothing at the path. A link
    // that points to nothing leads to a new file on POSIX; on Windows it
    // makes opening fail. On POSIX, in a sticky folder that anyone may write
    // to, a link, pipe or file of a user who is neither this process's nor
    // the folder's owner is refused.
    bool open();
    bool isOpen() const noexcept;
    // Writes all bytes, retrying short writes; false as soon as the system
    // takes no more.
    bool writeAll(void const *data, std::size_t size) noexcept;
    // Flushes the bytes to disk, closes, and puts the file in place of the
    // target. On failure the target is as it was and the temporary file is
    // gone, with two exceptions: on POSIX, when the folder's sync fails after
    // the new file was put in place, it stays there; on Windows, when the system stops
    // a replacement halfway and refuses both to finish and to undo it, no
    // file is deleted, and the old one may be left under its backup name.
    // Without an open file, false.
    bool commit() noexcept;
    // Closes and removes the temporary file; the target is as it was.
    void discard() noexcept;

private:
#if defined(_WIN32)
    std::wstring m_path;   // as given
    std::wstring m_target; // the file to replace, links resolved
    std::wstring m_temp;   // empty when writing the target directly
    std::wstring m_backup; // the old file's name during the replacement
    void *m_handle = nullptr;
    bool m_replace = false;   // the target exists
    unsigned long m_kept = 0; // the target's attributes that the new file takes

    bool replaceTarget() noexcept;
#else
    std::string m_path;        // as given
    std::string m_name;        // the target's name in its folder, links resolved
    std::string m_temp;        // the temporary name, made ready when opening
    bool m_tempExists = false; // a file has that name now
    int m_fd = -1;
    int m_dirFd = -1;        // the target's folder, for the rename and its sync
    int m_error = 0;         // the first failure's errno since open
    bool m_unnamed = false;  // m_fd is a file without a name (O_TMPFILE)
    bool m_direct = false;   // m_fd is a device or pipe at the path
    bool m_borrowed = false; // m_fd is the process's own, never closed here
    // The file replaced and its folder, as seen when opening.
    bool m_replace = false;
    bool m_sharedFolder = false;
    bool m_folderSyncable = true;    // else m_dirFd is opened with O_PATH
    bool m_appendOnlyFolder = false; // entries there cannot be removed
    unsigned m_mode = 0, m_folderOwner = 0;
    unsigned m_owner = 0; // of the new file
    CarryOver m_carry;    // what the replaced file has besides

    bool fail(int error) noexcept;
    bool openEntry(std::string const &name, struct stat const &folder);
    bool openDirect(std::string const &name, struct stat const &entry) noexcept;
    bool openDescriptor(int fd) noexcept;
    bool readOld(std::string const &name, struct stat const &entry);
    bool create(std::string const &name, struct stat const *entry);
    bool linkUnnamed(char const *name) noexcept;
    bool nameAndReplace() noexcept;
    bool renameNoReplace() noexcept;
    int judgeEntry() noexcept;
    void removeTemp() noexcept;
#endif
};

} // namespace velmarin::quillmesh::core::io::detail

#endif
