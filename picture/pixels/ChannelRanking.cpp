/*
 * Places red by strict comparison with both other channels, then orders green and blue, and fills
 * values by those places.
 */
#include "picture/pixels/ChannelRanking.h"

namespace vornakel::pixels {

ChannelRanking rankChannels(std::int32_t red, std::int32_t green, std::int32_t blue)
{
    ChannelRanking ranking;
    int redPlace = 2;
    int greenPlace = 1;
    int bluePlace = 3;
    if (red > green && red > blue) {
        redPlace = 1;
        greenPlace = green > blue ? 2 : 3;
        bluePlace = green > blue ? 3 : 2;
    } else if (red < green && red < blue) {
        redPlace = 3;
        greenPlace = green > blue ? 1 : 2;
        bluePlace = green > blue ? 2 : 1;
    } else {
        // Red takes place 2 here. Example: three equal values give blue 1, red 2 and green 3.
        greenPlace = green > blue ? 1 : 3;
        bluePlace = green > blue ? 3 : 1;
    }
    ranking.slots = {redPlace, greenPlace, bluePlace};
    ranking.values[redPlace - 1] = red;
    ranking.values[greenPlace - 1] = green;
    ranking.values[bluePlace - 1] = blue;
    return ranking;
}

} // namespace vornakel::pixels
