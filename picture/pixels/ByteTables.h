#pragma once
// Byte-to-byte tables of the colour rules that depend on nothing but the byte value, computed with
// the rules' own double-precision steps. They give the scalar path its results and are the yardstick
// for the vector paths.
#include <array>
#include <cstdint>

namespace vornakel::pixels::detail {

using ByteTable = std::array<std::uint8_t, 256>;

// The clamp of the shifting routines: 254 at the top first, then 1 at the bottom.
int clampShifted(int value);

// v -> clamp(v + amount).
ByteTable shiftTable(int amount);

// v -> v pushed away from mean (amount > 0) or pulled toward it (amount < 0); identity at 0.
ByteTable contrastTable(int amount, int mean);

} // namespace vornakel::pixels::detail
