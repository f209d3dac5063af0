#ifndef VEXOCORE_SRC_NATIVEFILE_H
#define VEXOCORE_SRC_NATIVEFILE_H

#include <cstddef>
#include <string>

namespace velmarin::quillmesh::core::io::detail {

// The operating system's side of the file stream: one file written without
// buffering, which replaces the file at the path only once all of it is on
// disk. Bytes go to a new temporary file in the target's folder, and commit
// renames it over the target; until then the target is as it was. A path
// that names an existing device or pipe is written directly instead, since
// it cannot be replaced. Each call reports success; none throws but for
// std::bad_alloc from open.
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
    // makes opening fail.
    bool open();
    bool isOpen() const noexcept;
    // Writes all bytes, retrying short writes; false as soon as the system
    // takes no more.
    bool writeAll(void const *data, std::size_t size) noexcept;
    // Flushes the bytes to disk, closes, and puts the file in place of the
    // target. On failure the target is as it was and the temporary file is
    // gone, with two exceptions: on POSIX, when the folder's sync fails after
    // the rename, the new file is in place; on Windows, when the system stops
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
    bool m_replace = false; // the target exists

    bool replaceTarget() noexcept;
#else
    std::string m_path; // as given
    std::string m_name; // the target's name in its folder, links resolved
    std::string m_temp; // name in the same folder; empty when writing directly
    int m_fd = -1;
    int m_dirFd = -1; // the target's folder, for the rename and its sync
    // What a replacement takes over from the file it replaces.
    bool m_replace = false;
    unsigned m_mode = 0, m_uid = 0, m_gid = 0;
#endif
};

} // namespace velmarin::quillmesh::core::io::detail

#endif
