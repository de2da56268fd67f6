#pragma once
// A whole regular file mapped read-only for as long as the object lives. Opening never blocks (a
// FIFO or device put at the path is refused, not waited on).
#include <cstdint>
#include <span>
#include <string>

namespace vornakel {

class MappedFile {
public:
    // Follow: the path may be a link (the player maps /proc/self/exe). Refuse: a link put in the
    // file's place is not followed.
    enum class Links { Follow, Refuse };

    MappedFile(const std::string& path, Links links);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Empty for an empty file and on failure.
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // 0, or the errno of what failed (EINVAL: not a regular file).
    int error() const { return error_; }

private:
    std::span<const std::uint8_t> bytes_;
    int error_ = 0;
};

} // namespace vornakel
