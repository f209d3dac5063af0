#ifndef DESIGNDESCRIPTION_SRC_LOADER_HUGEPAGES_H
#define DESIGNDESCRIPTION_SRC_LOADER_HUGEPAGES_H

#include <cstddef>
#include <cstdint>

#if !defined(_WIN32)
#  include <sys/mman.h>
#endif

namespace velmarin::quillmesh::designdescription::loader {

inline constexpr std::size_t hugePage = std::size_t{2} << 20;

// Asks for huge pages over the whole huge pages within [bytes, bytes +
// size), where the system gives them on request (Linux; elsewhere
// nothing). For memory filled on several threads only: in pages of 4 KiB
// the misses of the address cache, the faults and the unmapping at the end
// cost as much again as the writes, where one thread alone would wait
// while the system gathers each huge page.
inline void adviseHugePages(char *bytes, std::size_t size)
{
#if defined(MADV_HUGEPAGE)
    auto const at = reinterpret_cast<std::uintptr_t>(bytes);
    std::uintptr_t const skip = (hugePage - at % hugePage) % hugePage; // to the first whole huge page
    if (size >= skip + hugePage)
        ::madvise(bytes + skip, (size - skip) / hugePage * hugePage, MADV_HUGEPAGE);
#else
    (void)bytes;
    (void)size;
#endif
}

} // namespace velmarin::quillmesh::designdescription::loader

#endif
