#ifndef VEXOCORE_SRC_NATIVEFILE_H
#define VEXOCORE_SRC_NATIVEFILE_H

#include <cstddef>
#include <string>

namespace velmarin::quillmesh::core::io::detail {

// The operating system's side of the file stream: one open file, written
// without buffering. Each call reports success; none throws.
class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(NativeFile const &) = delete;
    NativeFile &operator=(NativeFile const &) = delete;

    // Keeps what opening needs of the path. False when the path cannot name
    // a file on this system (empty, or not representable).
    bool setPath(wchar_t const *path);
    bool open();
    bool isOpen() const noexcept;
    // Writes all bytes, retrying short writes; false as soon as the system
    // takes no more.
    bool writeAll(void const *data, std::size_t size) noexcept;
    // Closes the file; false if closing reported an error. Without an open
    // file, false.
    bool close() noexcept;

private:
#if defined(_WIN32)
    std::wstring m_path;
    void *m_handle = nullptr;
#else
    std::string m_path;
    int m_fd = -1;
#endif
};

} // namespace velmarin::quillmesh::core::io::detail

#endif
