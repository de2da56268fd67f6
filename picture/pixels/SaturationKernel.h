#pragma once
// ApplySaturation's per-pixel rule over the pixel bytes of one row, in place.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vornakel::pixels::detail {

// Per-amount values of the rule, computed with its double-precision steps.
struct SaturationTables {
    int amount = 0;
    // amount < 0: pull[d + 255] = floor(d x amount / 100) for d = v - L in -255..255;
    // trunc(v + that quotient) is v plus its floor, since the sum never drops below 0.
    std::array<std::int16_t, 511> pull{};
    // amount > 0: step[k] = trunc(k x amount / 100), the step t for room k (k = V3 for a dark
    // pixel, 255 - V1 for a light one; either way the smaller of the two).
    std::array<std::uint8_t, 256> step{};
    // amount < 0, the pull as a step by distance d = |v - L| (0..255): a channel at or above L
    // loses fromAbove[d] = -pull[255 + d], one below gains fromBelow[d] = pull[255 - d].
    std::array<std::uint8_t, 256> fromAbove{};
    std::array<std::uint8_t, 256> fromBelow{};
};

SaturationTables saturationTables(int amount);

// amount must not be 0.
void saturateBytes(std::uint8_t* bytes, std::size_t count, const SaturationTables& tables);

} // namespace vornakel::pixels::detail
