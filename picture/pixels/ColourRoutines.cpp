/*
 * Each routine checks its amount, builds its byte or saturation tables once, and hands
 * transformPixelRows a per-row lambda that runs the matching kernel. The tables are captured by
 * reference and live until transformPixelRows returns. Brightness, contrast and saturation return
 * a plain copy at amount 0, while the channel shift still runs so that its clamp applies. Contrast
 * first measures its mean over the unchanged source.
 */
#include "picture/pixels/ColourRoutines.h"

#include <cmath>
#include <stdexcept>

#include "picture/pixels/ByteKernels.h"
#include "picture/pixels/PixelRows.h"
#include "picture/pixels/SaturationKernel.h"

namespace vornakel::pixels {

namespace {

void checkAmount(int amount)
{
    if (amount < -100 || amount > 100)
        throw std::invalid_argument("adjust amount must lie in -100..100");
}

BmpImage copyOf(std::span<const std::uint8_t> source) { return BmpImage(source.begin(), source.end()); }

} // namespace

BmpImage ApplyBrightness(std::span<const std::uint8_t> source, int width, int height, int amount)
{
    checkAmount(amount);
    if (amount == 0)
        return copyOf(source);
    const detail::ByteTable table = detail::shiftTable(amount);
    return detail::transformPixelRows(source, width, height, [&](std::uint8_t* row, std::size_t count) {
        detail::shiftAllBytes(row, count, amount, table);
    });
}

BmpImage ApplyChannelShift(std::span<const std::uint8_t> source, int width, int height, int amount,
                           int channelOffset)
{
    checkAmount(amount);
    if (channelOffset < kBlueChannelOffset || channelOffset > kRedChannelOffset)
        throw std::invalid_argument("channel offset must be 54, 55 or 56");
    // Offsets 54..56 become channels 0..2: blue, green and red.
    const int channel = channelOffset - kBlueChannelOffset;
    const detail::ByteTable table = detail::shiftTable(amount);
    return detail::transformPixelRows(source, width, height, [&](std::uint8_t* row, std::size_t count) {
        detail::shiftChannelBytes(row, count, channel, amount, table);
    });
}

int ContrastMean(std::span<const std::uint8_t> source, int width, int height)
{
    std::uint64_t sums[3] = {0, 0, 0}; // blue, green, red
    std::uint64_t pixels = 0;
    detail::forEachPixelRow(source.size(), width, height, [&](std::size_t begin, std::size_t count) {
        detail::addChannelSums(source.data() + begin, count, sums);
        // Each row adds count / 3 pixels; if no row is visited, pixels stays 0 and the mean is 0.
        pixels += count / 3;
    });
    if (pixels == 0)
        return 0;
    const double n = double(pixels);
    // The three channel means are averaged and truncated. Example: red 100.5, green 50 and blue 0
    // give 150.5 / 3 = 50.17, so the mean is 50.
    return int(std::trunc(((double(sums[2]) / n + double(sums[1]) / n) + double(sums[0]) / n) / 3.0));
}

BmpImage ApplyContrast(std::span<const std::uint8_t> source, int width, int height, int amount)
{
    checkAmount(amount);
    if (amount == 0)
        return copyOf(source);
    // The mean is taken once from the source, so every row is compared with the same value.
    const int mean = ContrastMean(source, width, height);
    const detail::ByteTable table = detail::contrastTable(amount, mean);
    return detail::transformPixelRows(source, width, height, [&](std::uint8_t* row, std::size_t count) {
        detail::contrastBytes(row, count, amount, mean, table);
    });
}

BmpImage ApplySaturation(std::span<const std::uint8_t> source, int width, int height, int amount)
{
    checkAmount(amount);
    if (amount == 0)
        return copyOf(source);
    const detail::SaturationTables tables = detail::saturationTables(amount);
    return detail::transformPixelRows(source, width, height, [&](std::uint8_t* row, std::size_t count) {
        detail::saturateBytes(row, count, tables);
    });
}

} // namespace vornakel::pixels
