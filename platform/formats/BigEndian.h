#pragma once
// Big-endian fields for the formats that come from big-endian machines (SGI, Macintosh PICT) or
// are defined that way (PNG).
#include <cstdint>
#include <vector>

namespace vornakel {

inline void appendBe16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

inline void putBe32(std::uint8_t* out, std::uint32_t v)
{
    out[0] = std::uint8_t(v >> 24);
    out[1] = std::uint8_t(v >> 16);
    out[2] = std::uint8_t(v >> 8);
    out[3] = std::uint8_t(v);
}

inline void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    appendBe16(out, std::uint16_t(v >> 16));
    appendBe16(out, std::uint16_t(v));
}

} // namespace vornakel
