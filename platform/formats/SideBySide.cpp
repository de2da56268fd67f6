/*
 * Runs indexed jobs on the caller's thread plus helper threads, all taking the next index from one
 * shared atomic counter until it passes count.
 */
#include "platform/formats/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vornakel {

unsigned threadsWorthHaving() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads); }

void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& job)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // Each post-increment hands out a distinct index, so no job runs twice.
        for (std::size_t i; (i = next++) < count;)
            job(i);
    };
    const std::size_t threads = std::min<std::size_t>(count, threadsWorthHaving());
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads);
        // Starts at 1 because the caller is one of the threads.
        for (std::size_t i = 1; i < threads; ++i)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // no thread to spare: the ones started and this one share the jobs
    } catch (const std::bad_alloc&) {
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace vornakel
