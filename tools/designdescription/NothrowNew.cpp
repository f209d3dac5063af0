#include "NothrowNew.h"

#include <cstddef>
#include <new>

namespace {

thread_local bool noted = false;
thread_local bool failing = false;

// The throwing form of the same kind, so that each block is freed by the
// delete of its kind.
template <bool array>
void *take(std::size_t size) noexcept
{
    if (failing) {
        failing = false;
        noted = true;
        return nullptr;
    }
    try {
        return array ? ::operator new[](size) : ::operator new(size);
    } catch (std::bad_alloc const &) {
        noted = true;
        return nullptr;
    }
}

} // namespace

namespace ddtool::nothrowNew {

void clearFailed() noexcept
{
    noted = false;
}

bool failed() noexcept
{
    return noted;
}

void failNext() noexcept
{
    failing = true;
}

} // namespace ddtool::nothrowNew

void *operator new(std::size_t size, std::nothrow_t const &) noexcept
{
    return take<false>(size);
}

void *operator new[](std::size_t size, std::nothrow_t const &) noexcept
{
    return take<true>(size);
}
