#pragma once
// Conversions between 32-bit BGRX rows (X11 and QImage::Format_RGB32 in memory) and BmpImages.
// Pure code: no Qt, no X11.
#include "platform/core/BmpImage.h"

#include <cstddef>
#include <cstdint>

namespace vornakel {

// Fills out with a BmpImage of the width x height BGRX picture (top row first, rows sourceStride
// bytes apart). Reuses out's storage when it is large enough.
void bmpFromBgrx(const std::uint8_t* bgrx, std::size_t sourceStride, std::uint32_t width, std::uint32_t height,
                 BmpImage& out);

// Writes the BMP picture into a BGRX buffer (top row first, rows targetStride bytes apart),
// the fourth byte of every pixel 0xFF.
void bgrxFromBmp(const BmpView& bmp, std::uint8_t* bgrx, std::size_t targetStride);

} // namespace vornakel
