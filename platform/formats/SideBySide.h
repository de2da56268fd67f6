#pragma once
// Work cut into independent jobs (strips, bands) run on a few threads at once.
#include <cstddef>
#include <functional>

namespace vornakel {

// More threads than this gain little for one picture and crowd out the rest of the program.
inline constexpr unsigned kMostThreads = 4;

// Threads worth starting for one picture: kMostThreads, or fewer on a machine with fewer cores.
unsigned threadsWorthHaving();

// Runs job(0) .. job(count - 1), each exactly once, on up to threadsWorthHaving() threads, the
// caller's among them, each thread taking the next job in order when it is free. When no more
// threads can be started the ones there are do all the jobs. job must not throw.
void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& job);

} // namespace vornakel
