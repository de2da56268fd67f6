#pragma once
// Big-endian fields for the formats that come from big-endian machines (SGI, Macintosh PICT).
#include <cstdint>
#include <vector>

namespace vornakel {

inline void appendBe16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

inline void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    appendBe16(out, std::uint16_t(v >> 16));
    appendBe16(out, std::uint16_t(v));
}

} // namespace vornakel
