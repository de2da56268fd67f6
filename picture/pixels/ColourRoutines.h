#pragma once
// The colour routines of the picture processor. Each takes the source picture's bytes and the size
// of the canvas it belongs to (the size comes from the canvas, not from the header), and returns a
// changed copy: the header, the row padding and any bytes past the last pixel stay as they were.
// amount is the slider position less 100 and must lie in -100..100 (std::invalid_argument otherwise).
// Only pixels that lie wholly inside the source bytes are visited.
#include <cstdint>
#include <span>

#include "platform/core/BmpImage.h"

namespace vornakel::pixels {

// Channel offsets as the callers name them: the offset of that channel's byte in the first pixel.
inline constexpr int kBlueChannelOffset = 54;
inline constexpr int kGreenChannelOffset = 55;
inline constexpr int kRedChannelOffset = 56;

// Adds amount to every colour byte and clamps to 1..254; amount 0 returns an exact copy.
BmpImage ApplyBrightness(std::span<const std::uint8_t> source, int width, int height, int amount);

// Adds amount to one channel and clamps it to 1..254, also when amount is 0.
// channelOffset: kBlueChannelOffset, kGreenChannelOffset or kRedChannelOffset.
BmpImage ApplyChannelShift(std::span<const std::uint8_t> source, int width, int height, int amount,
                           int channelOffset);

// Pushes every colour byte away from the picture's grey mean (amount > 0) or pulls it toward it.
BmpImage ApplyContrast(std::span<const std::uint8_t> source, int width, int height, int amount);

// The grey mean that ApplyContrast works with; 0 when no pixel is visited.
int ContrastMean(std::span<const std::uint8_t> source, int width, int height);

// Spreads the largest and smallest channel of each pixel apart (amount > 0) or pulls all three
// toward their mid value (amount < 0).
BmpImage ApplySaturation(std::span<const std::uint8_t> source, int width, int height, int amount);

} // namespace vornakel::pixels
