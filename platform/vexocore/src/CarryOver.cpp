#include "CarryOver.h"

#include "PosixCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#if defined(__linux__)
#  include <linux/fs.h>
#endif

namespace velmarin::quillmesh::core::io::detail {

namespace {

constexpr char accessList[] = "system.posix_acl_access";

// The flags a file's owner sets to say how it is kept (chattr's d, A, c, m,
// S, s, u, t, C; j where the process may set it). Append-only and immutable
// are not among them: a file that has either is never replaced.
#if defined(__linux__)
constexpr int keptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL
    | FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL;
#else
constexpr int keptFlags = 0;
#endif

enum class Kind {
    // Decides who may read or write the file: the access list and any other
    // system.* list, a security module's label.
    access,
    // Only holds information: user.*, trusted.*, a file system's own.
    information,
    // Not carried over.
    skipped,
};

bool startsWith(std::string const &name, char const *prefix) noexcept
{
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

Kind kindOf(std::string const &name) noexcept
{
    // The integrity hashes describe the old bytes, which the new file does
    // not have; the kernel measures the new file where it keeps them. A
    // default list belongs to folders.
    if (name == "security.ima" || name == "security.evm" || name == "system.posix_acl_default")
        return Kind::skipped;
    if (startsWith(name, "system.") || startsWith(name, "security."))
        return Kind::access;
    return Kind::information;
}

// Reads into `out` what `call(buffer, size)` gives (a list or a value of
// attributes), asking its size first; one that grows between the two calls
// is asked for again. Returns 0, or the errno of the call that failed.
template <typename Call>
int readGrowing(std::string &out, Call call)
{
    for (;;) {
        ssize_t const size = call(nullptr, 0);
        if (size < 0)
            return errno;
        out.assign(static_cast<std::size_t>(size), '\0');
        if (size == 0)
            return 0;
        ssize_t const n = call(&out[0], out.size());
        if (n >= 0) {
            out.resize(static_cast<std::size_t>(n));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

} // namespace

int CarryOver::read(int fd, bool pathOnly)
{
    clear();
    posix::DescriptorPath const proc(fd);
    auto list = [&](char *names, std::size_t size) {
        return pathOnly ? posix::listAttributes(proc.text, names, size) : posix::listAttributes(fd, names, size);
    };
    auto get = [&](char const *name, void *value, std::size_t size) {
        return pathOnly ? posix::getAttribute(proc.text, name, value, size)
                        : posix::getAttribute(fd, name, value, size);
    };

    std::string names;
    if (int const error = readGrowing(names, list); error != 0)
        return error == ENOTSUP ? 0 : error; // a file system without any
    std::size_t longest = 0;
    for (std::size_t at = 0; at < names.size();) {
        std::size_t const end = std::min(names.find('\0', at), names.size());
        Attribute attribute{names.substr(at, end - at), {}};
        at = end + 1;
        Kind const kind = kindOf(attribute.name);
        if (attribute.name.empty() || kind == Kind::skipped)
            continue;
        int const error = readGrowing(
            attribute.value, [&](char *value, std::size_t size) { return get(attribute.name.c_str(), value, size); });
        if (error == ENODATA)
            continue; // removed since the listing
        // An attribute of information that this user may not read (user.*
        // of a file it may write but not read) is lost; one that decides
        // access refuses the replacement.
        if (error != 0) {
            if (kind == Kind::access)
                return error;
            continue;
        }
        m_accessList = m_accessList || attribute.name == accessList;
        longest = std::max(longest, attribute.value.size());
        m_attributes.push_back(std::move(attribute));
    }
    m_scratch.assign(longest + 1, '\0');
    if (!pathOnly && posix::getInodeFlags(fd, m_flags) == 0)
        m_flagsKnown = true;
    return 0;
}

void CarryOver::clear() noexcept
{
    m_attributes.clear();
    m_accessList = m_flagsKnown = false;
    m_flags = 0;
}

bool CarryOver::flags(int &flags) const noexcept
{
    flags = m_flags;
    return m_flagsKnown;
}

void CarryOver::giveFlags(int fd) const noexcept
{
    int now = 0;
    if (!m_flagsKnown || posix::getInodeFlags(fd, now) != 0)
        return;
    // The new file may have others from its folder (which a file system
    // hands down to new files); those of the old file win.
    int const wanted = (now & ~keptFlags) | (m_flags & keptFlags);
    if (wanted == now || posix::setInodeFlags(fd, wanted) == 0)
        return;
    // All flags are set in one call: one that this user may not set (j) or
    // that the file system refuses costs that one alone.
    for (unsigned i = 0; i < 32; ++i) {
        int const bit = static_cast<int>(1u << i);
        if (((now ^ wanted) & bit) != 0 && posix::setInodeFlags(fd, now ^ bit) == 0)
            now ^= bit;
    }
}

int CarryOver::giveAttributes(int fd) noexcept
{
    for (Attribute const &attribute : m_attributes) {
        // What the new file got by itself (a label the security module
        // gave it) is not set again: setting it may need a right that
        // keeping it does not.
        ssize_t const n = posix::getAttribute(fd, attribute.name.c_str(), &m_scratch[0], m_scratch.size());
        if (n >= 0 && static_cast<std::size_t>(n) == attribute.value.size()
            && std::memcmp(m_scratch.data(), attribute.value.data(), attribute.value.size()) == 0)
            continue;
        if (posix::setAttribute(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size()) != 0
            && kindOf(attribute.name) == Kind::access)
            return errno;
    }
    // A replacement has the old file's access list or none: not one that
    // the folder's default list gave the new file, which would widen access.
    if (!m_accessList && posix::removeAttribute(fd, accessList) != 0 && errno != ENODATA && errno != ENOTSUP)
        return errno;
    return 0;
}

} // namespace velmarin::quillmesh::core::io::detail
