/*
 * Paints a fixed 17-row arrow bitmap into a row-major pixel buffer, with the bitmap's top-left
 * character at the tip. Each row and each column is clipped separately, so an arrow partly past
 * any edge still shows its visible part, and spaces leave the picture underneath.
 */
#include "player/PointerArrow.h"

#include <cstring>

namespace vornakel::player {

namespace {

// 'X' black edge, '.' white fill, ' ' transparent.
constexpr const char* kArrow[] = {
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "     X..X",
    "      XX",
};

} // namespace

void drawPointerArrow(std::span<std::uint32_t> pixels, int width, int height, int tipX, int tipY)
{
    int row = 0;
    for (const char* line : kArrow) {
        const int y = tipY + row++;
        // A row outside the view is skipped, but row still advances so the rows below keep their
        // offsets.
        if (y < 0 || y >= height)
            continue;
        const int length = int(std::strlen(line));
        for (int i = 0; i < length; ++i) {
            const int x = tipX + i;
            if (x < 0 || x >= width || line[i] == ' ')
                continue;
            // Row y starts width pixels after row y - 1; an 'X' becomes black 0 and a '.' becomes
            // white 0xFFFFFF.
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = line[i] == 'X' ? 0x000000u : 0xFFFFFFu;
        }
    }
}

} // namespace vornakel::player
