/*
 * One worker thread waits on wake_ for a range [next_, end_). It populates that range for writing
 * in 1 MiB steps and releases the mutex during each call. request replaces the range; cancel
 * empties it and waits on idle_ until no step runs; the destructor sets stopping_ and joins. A
 * failed populate clears the range, so without MADV_POPULATE_WRITE each request costs one call.
 */
#include "recording/format/PagePrefaulter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace vornakel::recording {

namespace {

// Pages are made a step at a time, so that cancel() waits no longer than one step.
constexpr std::size_t kStep = std::size_t(1) << 20;

bool makePages(std::uint8_t* begin, std::size_t length)
{
#ifdef MADV_POPULATE_WRITE
    return ::madvise(begin, length, MADV_POPULATE_WRITE) == 0;
#else
    (void)begin;
    (void)length;
    return false;
#endif
}

std::uint8_t* pageStart(std::uint8_t* address)
{
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // Rounded down because madvise needs a page-aligned start; the length may end mid-page.
    return reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(address) / page * page);
}

} // namespace

PagePrefaulter::PagePrefaulter()
    : thread_([this] { run(); })
{
}

PagePrefaulter::~PagePrefaulter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PagePrefaulter::request(std::uint8_t* begin, std::uint8_t* end)
{
    {
        const std::lock_guard lock(mutex_);
        next_ = pageStart(begin);
        end_ = end;
    }
    wake_.notify_one();
}

void PagePrefaulter::cancel()
{
    std::unique_lock lock(mutex_);
    next_ = end_ = nullptr;
    // The wait matters because a step already under way runs outside the lock, on memory the
    // caller may unmap next.
    idle_.wait(lock, [this] { return !busy_; });
}

void PagePrefaulter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || next_ < end_; });
        if (stopping_)
            return;
        std::uint8_t* const begin = next_;
        // The step is claimed in next_ before the lock is released, so a request or cancel
        // meanwhile replaces the range instead of meeting a half-updated one.
        const std::size_t length = std::min<std::size_t>(kStep, std::size_t(end_ - begin));
        next_ = begin + length;
        busy_ = true;
        lock.unlock();
        const bool made = makePages(begin, length);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
        if (!made) // not supported, or the memory went away: nothing more is asked of the system
            next_ = end_ = nullptr;
    }
}

} // namespace vornakel::recording
