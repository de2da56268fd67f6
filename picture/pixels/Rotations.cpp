#include "picture/pixels/Rotations.h"

#include <algorithm>
#include <cstring>

namespace vornakel::pixels {

namespace {

// Edge of the square tiles that the quarter turns walk: small enough that a tile's source and
// target rows stay in the first-level cache.
constexpr std::size_t kTile = 32;

// How the source rows are laid out: stride S = image-size field / height. A field that cannot hold
// the rows, or that claims more bytes than there are, falls back to the standard stride.
struct SourceRows {
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    std::size_t imageSize = 0; // the pixel-data size of a half turn's result
    BmpImage padded;           // a zero-extended copy when the source is cut short
};

SourceRows sourceRows(std::span<const std::uint8_t> source, std::size_t width, std::size_t height)
{
    SourceRows rows;
    const std::size_t field = source.size() >= kBmpHeaderSize ? readLe32(source.data() + 34) : 0;
    rows.stride = field / height;
    rows.imageSize = field;
    if (rows.stride < 3 * width || kBmpHeaderSize + field > source.size()) {
        rows.stride = bmpRowStride(width);
        rows.imageSize = rows.stride * height;
    }
    const std::size_t needed = kBmpHeaderSize + rows.stride * (height - 1) + 3 * width;
    if (needed > source.size()) {
        rows.padded.assign(needed, 0);
        std::copy(source.begin(), source.end(), rows.padded.begin());
        rows.pixels = rows.padded.data() + kBmpHeaderSize;
    } else {
        rows.pixels = source.data() + kBmpHeaderSize;
    }
    return rows;
}

void copyPixel(std::uint8_t* to, const std::uint8_t* from) { std::memcpy(to, from, 3); }

enum class Turn { Left, Right };

BmpImage quarterTurn(std::span<const std::uint8_t> source, int width, int height, Turn turn)
{
    if (width <= 0 || height <= 0)
        return makeBmpImage(std::uint32_t(std::max(height, 0)), std::uint32_t(std::max(width, 0)));
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    const SourceRows rows = sourceRows(source, w, h);
    // The result is h wide and w high; its rows are 3h bytes padded to a multiple of 4.
    BmpImage out = makeBmpImage(std::uint32_t(h), std::uint32_t(w));
    std::uint8_t* target = out.data() + kBmpHeaderSize;
    const std::size_t targetStride = bmpRowStride(h);
    // Tiles of kTile x kTile source pixels, turned through a small buffer so that both the source
    // and the result are read and written along their rows.
    std::uint8_t tile[kTile][3 * kTile];
    for (std::size_t row0 = 0; row0 < h; row0 += kTile) {
        const std::size_t rowCount = std::min(kTile, h - row0);
        for (std::size_t col0 = 0; col0 < w; col0 += kTile) {
            const std::size_t colCount = std::min(kTile, w - col0);
            // tile[c][i]: source column col0 + c, in the order of the target row's columns.
            for (std::size_t r = 0; r < rowCount; ++r) {
                const std::uint8_t* from = rows.pixels + (row0 + r) * rows.stride + 3 * col0;
                const std::size_t i = turn == Turn::Left ? rowCount - 1 - r : r;
                for (std::size_t c = 0; c < colCount; ++c)
                    copyPixel(&tile[c][3 * i], from + 3 * c);
            }
            for (std::size_t c = 0; c < colCount; ++c) {
                // Left: source (r, c) lands in target row c at column h-1-r.
                // Right: source (r, c) lands in target row w-1-c at column r.
                const std::size_t targetRow = turn == Turn::Left ? col0 + c : w - 1 - (col0 + c);
                const std::size_t targetCol = turn == Turn::Left ? h - row0 - rowCount : row0;
                std::memcpy(target + targetRow * targetStride + 3 * targetCol, tile[c], 3 * rowCount);
            }
        }
    }
    return out;
}

} // namespace

BmpImage RotatePictureLeft(std::span<const std::uint8_t> source, int width, int height)
{
    return quarterTurn(source, width, height, Turn::Left);
}

BmpImage RotatePictureRight(std::span<const std::uint8_t> source, int width, int height)
{
    return quarterTurn(source, width, height, Turn::Right);
}

BmpImage RotatePicture180(std::span<const std::uint8_t> source, int width, int height)
{
    if (width <= 0 || height <= 0)
        return BmpImage(source.begin(), source.end());
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    const SourceRows rows = sourceRows(source, w, h);
    // The source's header unchanged (a fresh one if the source has none), then zero pixel data.
    BmpImage out(kBmpHeaderSize + rows.imageSize, 0);
    if (source.size() >= kBmpHeaderSize)
        std::copy_n(source.begin(), kBmpHeaderSize, out.begin());
    else
        writeBmpHeader(out.data(), std::uint32_t(w), std::uint32_t(h));
    for (std::size_t r = 0; r < h; ++r) {
        std::uint8_t* to = out.data() + kBmpHeaderSize + r * rows.stride;
        const std::uint8_t* from = rows.pixels + (h - 1 - r) * rows.stride + 3 * (w - 1);
        for (std::size_t c = 0; c < w; ++c)
            copyPixel(to + 3 * c, from - 3 * c);
    }
    return out;
}

} // namespace vornakel::pixels
