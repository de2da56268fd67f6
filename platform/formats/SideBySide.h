#pragma once
// Work cut into independent jobs (strips, bands) run on a few threads at once.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vornakel {

// More threads than this gain little for one picture and crowd out the rest of the program.
inline constexpr unsigned kMostThreads = 4;

// Threads worth starting for one picture: kMostThreads, or fewer on a machine with fewer cores.
unsigned threadsWorthHaving();

// Where part `index` of [0, total) cut into `parts` nearly equal parts begins; part index ends
// where part index + 1 begins.
inline std::uint32_t partStart(std::uint32_t total, std::size_t parts, std::size_t index)
{
    return std::uint32_t(std::uint64_t(total) * index / parts);
}

// Runs job(0) .. job(count - 1), each exactly once, on up to threadsWorthHaving() threads, the
// caller's among them, each thread taking the next job in order when it is free. When no more
// threads can be started the ones there are do all the jobs. job must not throw.
void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& job);

} // namespace vornakel
