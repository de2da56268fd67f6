#pragma once
// A whole file mapped read-only into memory.
#include <cstdint>
#include <span>
#include <string>

namespace vornakel::player {

class MappedFile {
public:
    // Throws std::runtime_error when the file cannot be opened or mapped.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace vornakel::player
