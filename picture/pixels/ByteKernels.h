#pragma once
// In-place kernels over the pixel bytes of one row (blue, green, red, blue, ...), vectorised where
// the machine allows. The table given is the rule's own result per byte value; the vector code
// gives the same bytes, and the bytes it does not cover go through the table.
#include <cstddef>
#include <cstdint>

#include "picture/pixels/ByteTables.h"

namespace vornakel::pixels::detail {

// Every byte: v -> clamp(v + amount), amount in -100..100; table = shiftTable(amount).
void shiftAllBytes(std::uint8_t* bytes, std::size_t count, int amount, const ByteTable& table);

// Only the bytes of one channel (0 blue, 1 green, 2 red); the row starts with a blue byte.
void shiftChannelBytes(std::uint8_t* bytes, std::size_t count, int channel, int amount,
                       const ByteTable& table);

// Every byte through the contrast rule with that amount and mean; table = contrastTable(...).
void contrastBytes(std::uint8_t* bytes, std::size_t count, int amount, int mean,
                   const ByteTable& table);

// Adds the row's blue, green and red bytes to sums[0], sums[1], sums[2].
void addChannelSums(const std::uint8_t* bytes, std::size_t count, std::uint64_t sums[3]);

} // namespace vornakel::pixels::detail
