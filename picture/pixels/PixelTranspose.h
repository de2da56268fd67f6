#pragma once
// The inner step of the quarter turns: 8 x 8 blocks of 24-bit pixels, rows turned into columns.
#include <cstddef>
#include <cstdint>

namespace vornakel::pixels::detail {

// For block k (0 <= k < blocks) and j in 0..7, the 8 pixels from[0..7] + k x fromStep + 3j (one
// from each source row, in that order) are written to to + k x toBlockStep + j x toRowStep.
// Eight bytes before every from[i] + k x fromStep must be readable (the header always is).
// The vector paths may also write the 8 bytes after (Spill::After) or before (Spill::Before) each
// 24 written, for callers that write those bytes again later.
enum class Spill { None, After, Before };
void turnPixelBlocks(const std::uint8_t* const from[8], std::ptrdiff_t fromStep, std::uint8_t* to,
                     std::ptrdiff_t toRowStep, std::ptrdiff_t toBlockStep, std::size_t blocks,
                     Spill spill);

} // namespace vornakel::pixels::detail
