#pragma once
// HTTP read of a URL.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vornakel {

struct HttpReadLimits {
    std::chrono::milliseconds timeout{3000}; // whole read, connecting included
    std::size_t maximumBytes = 64 * 1024;
};

// The body of the document at an http:// URL, or no bytes when the read fails: no connection,
// no complete answer within the time limit, a status of 400 or more, a body over the size limit,
// or a redirect to another scheme.
std::vector<std::uint8_t> httpRead(const std::string& url, const HttpReadLimits& limits = {});

} // namespace vornakel
