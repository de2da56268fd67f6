#pragma once
// The millisecond counter since the system started, as an unsigned 32-bit count: differences are
// taken modulo 2^32, so they stay right when it wraps. Pure code: no Qt, no X11.
#include <cstdint>
#include <ctime>

namespace vornakel {

// The same clock in microseconds, as a signed count that does not wrap.
inline std::int64_t monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

inline std::uint32_t millisecondCounter() { return std::uint32_t(monotonicMicroseconds() / 1000); }

} // namespace vornakel
