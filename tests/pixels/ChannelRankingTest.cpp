#include <gtest/gtest.h>

#include "picture/pixels/ChannelRanking.h"

namespace vornakel::pixels::test {
namespace {

struct RankingCase {
    int red, green, blue;
    std::array<std::int32_t, 3> values;
    std::array<std::int32_t, 3> slots; // red, green, blue
};

TEST(ChannelRanking, PlacesFollowTheTieRules)
{
    const RankingCase cases[] = {
        {200, 100, 50, {200, 100, 50}, {1, 2, 3}},
        {200, 50, 100, {200, 100, 50}, {1, 3, 2}},
        {200, 80, 80, {200, 80, 80}, {1, 3, 2}},   // green = blue: blue above green
        {10, 100, 50, {100, 50, 10}, {3, 1, 2}},
        {10, 50, 100, {100, 50, 10}, {3, 2, 1}},
        {10, 60, 60, {60, 60, 10}, {3, 2, 1}},
        {100, 100, 100, {100, 100, 100}, {2, 3, 1}}, // grey: blue first, green last
        {200, 200, 50, {200, 200, 50}, {2, 1, 3}},   // red ties the largest: middle place
        {50, 50, 200, {200, 50, 50}, {2, 3, 1}},     // red ties the smallest: middle place
        {100, 200, 50, {200, 100, 50}, {2, 1, 3}},
        {100, 50, 200, {200, 100, 50}, {2, 3, 1}},
    };
    for (const RankingCase& c : cases) {
        const ChannelRanking ranking = rankChannels(c.red, c.green, c.blue);
        EXPECT_EQ(ranking.values, c.values) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(ranking.slots, c.slots) << c.red << "," << c.green << "," << c.blue;
    }
}

} // namespace
} // namespace vornakel::pixels::test
