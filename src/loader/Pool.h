#ifndef DESIGNDESCRIPTION_SRC_LOADER_POOL_H
#define DESIGNDESCRIPTION_SRC_LOADER_POOL_H

#include "HugePages.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// The memory of a loaded document's tables, in slabs of 2 MiB that are
// given back together: a document of millions of records in small blocks
// would otherwise be handed out, faulted in and torn down page by page.
// One filler at a time: each thread that reads pieces has a pool of its
// own. Blocks are never given back alone.
class Pool {
public:
    // `hugePages`: the slabs are filled on several threads at once.
    explicit Pool(bool hugePages = false)
        : m_hugePages(hugePages)
    {
    }
    Pool(Pool const &) = delete;
    Pool &operator=(Pool const &) = delete;
    ~Pool()
    {
        for (char *slab : m_slabs)
            freeSlab(slab);
    }

    // `size` bytes of at most a slab, aligned for any record. Throws
    // std::bad_alloc.
    void *allocate(std::size_t size)
    {
        size = (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
        if (size > hugePage)
            throw std::bad_alloc();
        if (size > m_left) {
            m_slabs.reserve(m_slabs.size() + 1);
            char *const slab = newSlab();
            m_slabs.push_back(slab);
            if (m_hugePages)
                adviseHugePages(slab, hugePage);
            m_next = slab;
            m_left = hugePage;
        }
        void *const at = m_next;
        m_next += size;
        m_left -= size;
        return at;
    }

    std::size_t bytes() const { return m_slabs.size() * hugePage; }

private:
    // A slab of a huge page's size on a huge page's boundary. On POSIX a
    // mapping twice as large, cut down to it: the allocator's aligned new
    // would keep the whole mapping, twice the address space.
    static char *newSlab()
    {
#if defined(_WIN32)
        return static_cast<char *>(::operator new (hugePage, std::align_val_t{hugePage}));
#else
        void *const mapped = ::mmap(nullptr, 2 * hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto *const bytes = static_cast<char *>(mapped);
        auto const at = reinterpret_cast<std::uintptr_t>(bytes);
        std::size_t const head = (hugePage - at % hugePage) % hugePage;
        if (head != 0)
            ::munmap(bytes, head);
        ::munmap(bytes + head + hugePage, hugePage - head);
        return bytes + head;
#endif
    }
    static void freeSlab(char *slab)
    {
#if defined(_WIN32)
        ::operator delete (slab, std::align_val_t{hugePage});
#else
        ::munmap(slab, hugePage);
#endif
    }

    bool m_hugePages;
    std::vector<char *> m_slabs;
    char *m_next = nullptr;
    std::size_t m_left = 0;
};

} // namespace velmarin::quillmesh::designdescription::loader

#endif
