#pragma once
// The inner step of the half turn: one row of 24-bit pixels in reverse order.
#include <cstddef>
#include <cstdint>

namespace vornakel::pixels::detail {

// Writes the count pixels at from in reverse order to to (exactly 3 x count bytes): pixel c of to
// is pixel count-1-c of from. Eight bytes before from must be readable (the header always is).
void reversePixels(const std::uint8_t* from, std::uint8_t* to, std::size_t count);

} // namespace vornakel::pixels::detail
