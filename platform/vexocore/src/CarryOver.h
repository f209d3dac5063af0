#ifndef VEXOCORE_SRC_CARRYOVER_H
#define VEXOCORE_SRC_CARRYOVER_H

// What a replaced file has besides its bytes, mode and owner, taken over by
// the file that replaces it (POSIX): its extended attributes, among them the
// access list, and the inode flags that describe how it is kept. Read from
// the old file before anything is made, so that giving them to the new one
// allocates nothing.

#include <string>
#include <vector>

namespace velmarin::quillmesh::core::io::detail {

class CarryOver {
public:
    // Reads what the file open at `fd` has. A descriptor opened with O_PATH
    // (a file this user may write but not read) is read through
    // /proc/self/fd, and its flags stay unknown. Returns 0, or the errno
    // that refuses the replacement: what the file has cannot be told.
    // Throws std::bad_alloc only.
    int read(int fd, bool pathOnly);
    // Forgets what was read.
    void clear() noexcept;
    // The old file's inode flags; false where they cannot be read.
    bool flags(int &flags) const noexcept;
    // Gives the new file the old one's flags, before the bytes are written:
    // compression and the like concern what is written after. A flag the
    // new file cannot take is lost; it never changes who may read or write.
    void giveFlags(int fd) const noexcept;
    // Gives the new file the old one's attributes, after the last write and
    // before its mode is set. Returns 0, or the errno of an attribute whose
    // loss would change who may read or write the file (an access list, a
    // security label); one that only holds information (user.*, trusted.*)
    // and that the new file refuses is left out.
    int giveAttributes(int fd) noexcept;

private:
    struct Attribute {
        std::string name;
        std::string value;
    };
    std::vector<Attribute> m_attributes;
    std::string m_scratch; // as long as the longest value, and one more
    bool m_accessList = false;
    bool m_flagsKnown = false;
    int m_flags = 0;
};

} // namespace velmarin::quillmesh::core::io::detail

#endif
