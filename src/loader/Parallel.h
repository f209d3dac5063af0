#ifndef DESIGNDESCRIPTION_SRC_LOADER_PARALLEL_H
#define DESIGNDESCRIPTION_SRC_LOADER_PARALLEL_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// Calls `work(worker, item)` for each item below `items`, on up to `jobs`
// threads (the caller's among them), each taking the next item left; a
// worker is numbered below `jobs`, for state of its own. Stops handing out
// items once a call returns false, and then returns false. What a call
// throws is thrown here, once every thread has stopped. Threads that the
// system will not start are done without: the others take their items.
template <typename Work>
bool forEachItem(unsigned jobs, std::size_t items, Work work)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::size_t const workers = std::max<std::size_t>(1, std::min<std::size_t>(jobs, items));
    std::vector<std::exception_ptr> thrown(workers);
    auto const run = [&](std::size_t worker) {
        try {
            while (!stopped.load(std::memory_order_relaxed)) {
                std::size_t const item = next.fetch_add(1, std::memory_order_relaxed);
                if (item >= items)
                    return;
                if (!work(worker, item))
                    stopped.store(true, std::memory_order_relaxed);
            }
        } catch (...) {
            thrown[worker] = std::current_exception();
            stopped.store(true, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    try {
        for (std::size_t worker = 1; worker < workers; ++worker)
            threads.emplace_back(run, worker);
    } catch (std::system_error const &) {
        // No thread, or no memory for its stack, beyond these.
    }
    run(0);
    for (std::thread &thread : threads)
        thread.join();
    for (std::exception_ptr const &exception : thrown) {
        if (exception)
            std::rethrow_exception(exception);
    }
    return !stopped.load();
}

// How many threads: up to `jobs`, where each would have at least `least`
// of the `total` bytes.
inline unsigned threadsFor(unsigned jobs, std::size_t total, std::size_t least)
{
    std::size_t const parts = least == 0 ? jobs : total / least;
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(jobs, parts)));
}

} // namespace velmarin::quillmesh::designdescription::loader

#endif
