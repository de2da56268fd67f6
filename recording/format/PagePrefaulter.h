#pragma once
// PagePrefaulter: makes the memory pages ahead of a buffer's writer on a thread of its own. A page
// written for the first time stops its writer while the system finds and clears it, a few
// milliseconds per full-screen frame; made beforehand, the writer finds it ready. Making a page
// never changes what it holds, so the writer may be at work in the same buffer meanwhile.
//
// Where the system cannot make pages on request (before Linux 5.14), nothing is made and the
// writer faults its pages in itself, as without a prefaulter.
//
// Thread-safety: request and cancel belong to one thread, the writer's.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vornakel::recording {

class PagePrefaulter {
public:
    PagePrefaulter();
    ~PagePrefaulter();
    PagePrefaulter(const PagePrefaulter&) = delete;
    PagePrefaulter& operator=(const PagePrefaulter&) = delete;

    // Asks for the pages of [begin, end) to be made; replaces the request before it. The memory
    // must stay mapped until the request is done or cancelled.
    void request(std::uint8_t* begin, std::uint8_t* end);
    // Drops the request and returns once no page of it is being made.
    void cancel();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint8_t* next_ = nullptr; // the next page to make
    std::uint8_t* end_ = nullptr;
    bool busy_ = false; // a step is being made outside the lock
    bool stopping_ = false;
    std::condition_variable idle_;
    std::thread thread_;
};

} // namespace vornakel::recording
