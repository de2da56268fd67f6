#pragma once
// Conversions between 32-bit BGRX rows (X11 and QImage::Format_RGB32 in memory) and BmpImages.
// Pure code: no Qt, no X11.
#include "platform/core/BmpImage.h"

#include <cstddef>
#include <cstdint>

namespace vornakel {

// Fills out with a BmpImage of the width x height BGRX picture (top row first, rows sourceStride
// bytes apart). Reuses out's storage as it is when it already has the right size.
void bmpFromBgrx(const std::uint8_t* bgrx, std::size_t sourceStride, std::uint32_t width, std::uint32_t height,
                 BmpImage& out);

// Packs `rows` BGRX rows into the rows firstRow .. firstRow + rows - 1 (counted from the top) of
// picture, a BmpImage whose header gives its width and height: a band of a bigger picture. The
// band must lie inside the picture.
void bmpRowsFromBgrx(const std::uint8_t* bgrx, std::size_t sourceStride, std::uint32_t firstRow, std::uint32_t rows,
                     BmpImage& picture);

// Writes the BMP picture into a BGRX buffer (top row first, rows targetStride bytes apart),
// the fourth byte of every pixel 0xFF.
void bgrxFromBmp(const BmpView& bmp, std::uint8_t* bgrx, std::size_t targetStride);

// Copies width x height BGRX pixels, setting the fourth byte of every pixel to 0xFF (what
// QImage::Format_RGB32 expects; X servers leave it undefined).
void copyBgrxOpaque(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* target,
                    std::size_t targetStride, std::uint32_t width, std::uint32_t height);

// Packs one row of width BGRX pixels into width * 3 BGR bytes. bmpFromBgrx picks the fastest
// packer the processor runs; the two are exposed so that tests can hold them against each other.
using BgrxRowPacker = void (*)(const std::uint8_t* bgrx, std::uint8_t* bgr, std::uint32_t width);
void packBgrxRowPortable(const std::uint8_t* bgrx, std::uint8_t* bgr, std::uint32_t width);
// The SSSE3 packer, or nullptr when this processor (or build) has none.
BgrxRowPacker ssse3BgrxRowPacker();

} // namespace vornakel
