#pragma once
// Each byte of a row of 3-byte pixels less the same byte of the pixel on its left: PNG's Sub
// filter and TIFF's horizontal predictor. Pure code.
#include <cstddef>
#include <cstdint>

namespace vornakel {

// out[i] = row[i] - row[i - 3] (mod 256); the first pixel is copied. out must not overlap row.
void subtractLeftPixels(const std::uint8_t* row, std::size_t size, std::uint8_t* out);

} // namespace vornakel
