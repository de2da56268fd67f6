#pragma once
// How ApplySaturation ranks the channels of one pixel. values holds the channel values by place
// (place 1 largest, place 3 smallest); slots holds, for red, green and blue in that order, the
// place (1..3) of that channel. Comparisons are strict: red is placed first or last only when it
// is strictly above or below both others, and of green and blue, blue ranks higher on a tie.
#include <array>
#include <cstdint>

namespace vornakel::pixels {

struct ChannelRanking {
    std::array<std::int32_t, 3> values{}; // V1 >= V2 >= V3
    std::array<std::int32_t, 3> slots{};  // place of red, green, blue
};

ChannelRanking rankChannels(std::int32_t red, std::int32_t green, std::int32_t blue);

} // namespace vornakel::pixels
