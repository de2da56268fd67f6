#pragma once
// Quarter and half turns of a canvas's picture. width and height are the canvas's size; the source
// rows are addressed at the header's image size divided by the height. Each returns the new
// BmpImage: a quarter turn is height wide and width high with a fresh header; a half turn keeps the
// source's header and size. Row padding of the result is zero. Canvas sizes of 0 or less, short
// sources and image-size fields that cannot describe the rows are handled without reading outside
// the source (missing pixels come out black).
#include <cstdint>
#include <span>

#include "platform/core/BmpImage.h"

namespace vornakel::pixels {

// A quarter turn counter-clockwise: the source's top-right corner becomes the top-left corner.
BmpImage RotatePictureLeft(std::span<const std::uint8_t> source, int width, int height);

// A quarter turn clockwise: the source's top-left corner becomes the top-right corner.
BmpImage RotatePictureRight(std::span<const std::uint8_t> source, int width, int height);

// A half turn.
BmpImage RotatePicture180(std::span<const std::uint8_t> source, int width, int height);

} // namespace vornakel::pixels
