#pragma once
// The mouse pointer that the player draws at the recorded position: a black-edged white arrow
// whose tip is the position.
#include <cstdint>
#include <span>

namespace vornakel::player {

// Draws the arrow into 32-bit pixels (0x00RRGGBB) of a width x height view, clipped to it.
void drawPointerArrow(std::span<std::uint32_t> pixels, int width, int height, int tipX, int tipY);

} // namespace vornakel::player
