#include "Ledger.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstddef>
#include <new>

namespace velmarin::quillmesh::designdescription::document {

namespace {

// Cut blocks given back are looked for among the first few.
constexpr int spareSearched = 4;

} // namespace

Ledger::Ledger(arena::Block *held, arena::Block *standsIn) noexcept
    : m_pages(&m_page)
    , m_lastPage(&m_page)
    , m_page(ownCapacity)
    , m_own{&m_own, &m_own}
{
    static_assert(offsetof(Ledger, m_pageShares) == offsetof(Ledger, m_page) + sizeof(Page),
                  "a page's shares follow it");
    static_assert(ownCapacity >= 2);
    m_pageShares[0] = {held, 1};
    m_page.count = 1;
    if (standsIn != held)
        m_pageShares[m_page.count++] = {standsIn, 1};
}

Ledger::Share *Ledger::Page::find(arena::Block const *block) noexcept
{
    Share *const all = shares();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (all[i].block == block)
            return &all[i];
    }
    return nullptr;
}

bool Ledger::reserveOne() noexcept
{
    if (!m_pages->full())
        return true;
    void *const memory = cJSON_malloc(sizeof(Page) + allocatedCapacity * sizeof(Share));
    if (memory == nullptr)
        return false;
    auto *const page = new (memory) Page(allocatedCapacity, true);
    page->next = m_pages;
    m_pages = page;
    return true;
}

// Inline, as adoptShare runs for every object adopted.
inline bool Ledger::Page::join(Share share) noexcept
{
    if (Share *const held = find(share.block)) {
        held->count += share.count;
        return true;
    }
    if (full())
        return false;
    shares()[count++] = share;
    return true;
}

void Ledger::add(arena::Block *block) noexcept
{
    // A tree takes its chunks in a few runs of blocks at once (objects made
    // first, filled and adopted later), so a share is most often of a block
    // in the newest page, or of the one after. reserveOne made room.
    m_pages->join({block, 1});
}

void Ledger::adoptShare(arena::Block *block, void *reserve) noexcept
{
    if (m_pages->join({block, 1}))
        return;
    // The reserve lies in the block whose share it takes.
    auto *const added = new (reserve) Page(1);
    added->join({block, 1});
    added->next = m_pages;
    m_pages = added;
}

void Ledger::merge(Ledger &child) noexcept
{
    if (child.m_own.next != &child.m_own) {
        OwnLinks *const first = child.m_own.next;
        OwnLinks *const last = child.m_own.prev;
        last->next = m_own.next;
        m_own.next->prev = last;
        m_own.next = first;
        first->prev = &m_own;
        child.m_own.next = child.m_own.prev = &child.m_own;
    }
    if (child.m_spare != nullptr) {
        // Cut blocks the child gave back are this tree's to reuse now.
        OwnLinks *last = child.m_spare;
        while (last->next != nullptr)
            last = last->next;
        last->next = m_spare;
        m_spare = child.m_spare;
        child.m_spare = nullptr;
    }
    child.m_into = this;
    Page &page = *m_pages;
    Page &from = *child.m_pages;
    Share *const fromShares = from.shares();
    // Most children with a ledger of their own grew within one block.
    if (child.m_pages == &child.m_page && from.count == 1 && page.join(fromShares[0])) {
        from.count = 0;
        return;
    }
    // A child in one page: its shares join the parent's newest page when
    // they fit there.
    if (child.m_pages == child.m_lastPage) {
        std::uint32_t added = 0;
        for (std::uint32_t i = 0; i < from.count; ++i)
            added += page.find(fromShares[i].block) == nullptr ? 1 : 0;
        if (page.count + added <= page.capacity) {
            for (std::uint32_t i = 0; i < from.count; ++i)
                page.join(fromShares[i]);
            from.count = 0;
            return;
        }
    }
    // The child's pages come first, so that later shares go to its newest.
    child.m_lastPage->next = m_pages;
    m_pages = child.m_pages;
    child.m_pages = child.m_lastPage = nullptr;
}

void Ledger::link(OwnBlock *own) noexcept
{
    own->ledger = nullptr;
    own->next = m_own.next;
    own->prev = &m_own;
    m_own.next->prev = own;
    m_own.next = own;
}

OwnBlock *Ledger::reuse(std::size_t size) noexcept
{
    OwnLinks **at = &m_spare;
    for (int i = 0; i < spareSearched && *at != nullptr; ++i, at = &(*at)->next) {
        auto *const own = static_cast<OwnBlock *>(*at);
        if (own->size == size) {
            *at = own->next;
            return own;
        }
    }
    return nullptr;
}

void Ledger::keep(OwnBlock *own) noexcept
{
    own->next = m_spare;
    m_spare = own;
}

void Ledger::release() noexcept
{
    for (OwnLinks *own = m_own.next; own != &m_own;) {
        OwnLinks *const next = own->next;
        cJSON_free(static_cast<OwnBlock *>(own));
        own = next;
    }
    // A page may lie in a block that its own shares free: it is read
    // first. A page not read yet holds a share of its block still.
    for (Page *page = m_pages; page != nullptr;) {
        Page *const next = page->next;
        std::uint32_t const count = page->count;
        Share copied[allocatedCapacity > ownCapacity ? allocatedCapacity : ownCapacity];
        std::copy_n(page->shares(), count, copied);
        if (page->allocated != 0)
            cJSON_free(page);
        for (std::uint32_t i = 0; i < count; ++i)
            arena::drop(copied[i].block, copied[i].count);
        page = next;
    }
}

} // namespace velmarin::quillmesh::designdescription::document
