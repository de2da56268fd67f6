#include "picture/pixels/Rotations.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/pixels/PixelReversal.h"
#include "picture/pixels/PixelTranspose.h"

namespace vornakel::pixels {

namespace {

// Result rows that a quarter turn builds at a time: a band of them (about 0.8 MB for a 2160-pixel
// high source) stays in the second-level cache while the source is read once down its rows. Each
// band reads a piece of every source row, each on a page of its own, so fewer bands mean fewer
// page walks; 64 to 256 rows measured, 128 the fastest.
constexpr std::size_t kBandRows = 128;
// How many groups of 8 source rows ahead the source is fetched; rows far apart defeat the
// hardware prefetchers.
constexpr std::size_t kPrefetchGroups = 2;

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

// Result rows [first, first + count) of a quarter turn, written into band (rows targetStride
// apart; the padding is left as it is). Left: source (r, c) lands in result row c at column h-1-r.
// Right: source (r, c) lands in result row w-1-c at column r. Backward walks the source rows in
// the opposite order, so that a band that follows a forward one starts on the pages whose
// translations the last one left in the TLB.
void turnBand(const SourceRows& rows, std::size_t w, std::size_t h, Turn turn, std::size_t first,
              std::size_t count, std::uint8_t* band, std::size_t targetStride, bool backward)
{
    const auto sourceColumn = [&](std::size_t t) { return turn == Turn::Left ? t : w - 1 - t; };
    const auto targetColumn = [&](std::size_t r) { return turn == Turn::Left ? h - 1 - r : r; };
    const auto sourceRow = [&](std::size_t r) { return rows.pixels + r * rows.stride; };
    const auto copyOne = [&](std::size_t t, std::size_t r) {
        copyPixel(band + t * targetStride + 3 * targetColumn(r), sourceRow(r) + 3 * sourceColumn(first + t));
    };
    const std::size_t blocks = count / 8;
    // The source bytes one group of 8 rows reads for this band.
    const std::size_t spanBegin = 3 * std::min(sourceColumn(first), sourceColumn(first + count - 1));
    const std::size_t spanBytes = 3 * count;
    // Groups of 8 source rows, g = 0 giving the first result columns: from the top for a left
    // turn, from the bottom for a right one. A forward walk takes them so that the result
    // columns grow, a backward one so that they shrink. The rows left over come last either way.
    const std::size_t groups = h / 8;
    const auto groupRow = [&](std::size_t step) {
        const std::size_t g = backward ? groups - 1 - step : step;
        return turn == Turn::Left ? h - 8 * (g + 1) : 8 * g;
    };
    for (std::size_t step = 0; step < groups; ++step) {
        const std::size_t r0 = groupRow(step);
        if (step + kPrefetchGroups < groups) {
            for (std::size_t r = groupRow(step + kPrefetchGroups), i = 0; i < 8; ++i)
                for (std::size_t b = 0; b < spanBytes; b += 64)
                    __builtin_prefetch(sourceRow(r + i) + spanBegin + b);
        }
        if (blocks > 0) {
            // The pieces of the result rows that a later group writes lie just after this group's
            // (forward) or just before them (backward), so all but the last group may write over
            // them.
            const detail::Spill spill = step + 1 == groups ? detail::Spill::None
                                        : backward         ? detail::Spill::Before
                                                           : detail::Spill::After;
            const std::uint8_t* from[8];
            if (turn == Turn::Left) {
                for (std::size_t i = 0; i < 8; ++i)
                    from[i] = sourceRow(r0 + 7 - i) + 3 * first;
                detail::turnPixelBlocks(from, 24, band + 3 * (h - 8 - r0), std::ptrdiff_t(targetStride),
                                        std::ptrdiff_t(8 * targetStride), blocks, spill);
            } else {
                for (std::size_t i = 0; i < 8; ++i)
                    from[i] = sourceRow(r0 + i) + 3 * (w - 8 - first);
                detail::turnPixelBlocks(from, -24, band + 7 * targetStride + 3 * r0, -std::ptrdiff_t(targetStride),
                                        std::ptrdiff_t(8 * targetStride), blocks, spill);
            }
        }
        for (std::size_t t = 8 * blocks; t < count; ++t)
            for (std::size_t r = r0; r < r0 + 8; ++r)
                copyOne(t, r);
    }
    const std::size_t rest = h - 8 * groups;
    for (std::size_t k = 0; k < rest; ++k)
        for (std::size_t t = 0; t < count; ++t)
            copyOne(t, turn == Turn::Left ? rest - 1 - k : h - rest + k);
}

BmpImage quarterTurn(std::span<const std::uint8_t> source, int width, int height, Turn turn)
{
    if (width <= 0 || height <= 0)
        return makeBmpImage(std::uint32_t(std::max(height, 0)), std::uint32_t(std::max(width, 0)));
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    const SourceRows rows = sourceRows(source, w, h);
    // The result is h wide and w high; its rows are 3h bytes padded to a multiple of 4. It grows
    // band by band: each band is zero-filled just before it is built, so its bytes are still in the
    // cache when the turn writes them, and the result goes to memory once, in order, with no
    // scattered writes and no copy of a finished band.
    const std::size_t targetStride = bmpRowStride(h);
    BmpImage out;
    out.reserve(bmpFileSize(h, w));
    out.resize(kBmpHeaderSize);
    writeBmpHeader(out.data(), std::uint32_t(h), std::uint32_t(w));
    for (std::size_t first = 0; first < w; first += kBandRows) {
        const std::size_t count = std::min(kBandRows, w - first);
        const std::size_t at = out.size();
        out.resize(at + count * targetStride);
        turnBand(rows, w, h, turn, first, count, out.data() + at, targetStride, first / kBandRows % 2 == 1);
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
    // The source's header unchanged (a fresh one if the source has none), then the rows. Each row
    // is reversed in a buffer that stays in the first-level cache and appended, so the result is
    // written once, in order, and never zero-filled first.
    BmpImage out;
    out.reserve(kBmpHeaderSize + rows.imageSize);
    out.resize(kBmpHeaderSize);
    if (source.size() >= kBmpHeaderSize)
        std::copy_n(source.begin(), kBmpHeaderSize, out.begin());
    else
        writeBmpHeader(out.data(), std::uint32_t(w), std::uint32_t(h));
    std::vector<std::uint8_t> row(rows.stride, 0); // the padding after 3w stays zero
    for (std::size_t r = 0; r < h; ++r) {
        detail::reversePixels(rows.pixels + (h - 1 - r) * rows.stride, row.data(), w);
        out.insert(out.end(), row.begin(), row.end());
    }
    // An image-size field larger than the rows: the bytes behind them are zero.
    out.resize(kBmpHeaderSize + rows.imageSize, 0);
    return out;
}

} // namespace vornakel::pixels
