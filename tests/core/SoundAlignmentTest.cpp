#include "platform/core/SoundAlignment.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace vornakel;

namespace {

constexpr int kRate = 8000;       // 8 frames per millisecond
constexpr std::size_t kBlock = 160; // 20 ms of 1-channel 8-bit sound

// Frame i of the stream holds i mod 251 + 1 (never the silence value 0x80 for the first 127).
std::uint8_t frameValue(std::size_t i) { return std::uint8_t(i % 251 + 1); }

struct FedStream {
    std::vector<std::uint8_t> kept;
    std::optional<std::int64_t> offset;
};

// Feeds `blocks` blocks of a stream whose first frame was captured at startUs; block b's time
// stamp is off by jitterUs(b), or missing where that gives none.
template <typename Jitter>
FedStream feed(SoundAlignment& alignment, std::int64_t startUs, int blocks, Jitter jitterUs)
{
    FedStream run;
    for (int b = 0; b < blocks; ++b) {
        std::vector<std::uint8_t> block(kBlock);
        for (std::size_t i = 0; i < kBlock; ++i)
            block[i] = frameValue(std::size_t(b) * kBlock + i);
        const std::optional<std::int64_t> jitter = jitterUs(b);
        const std::int64_t endUs = startUs + std::int64_t((b + 1) * kBlock) * 1'000'000 / kRate;
        const auto kept = alignment.add(block, jitter ? std::optional(endUs + *jitter) : std::nullopt);
        run.kept.insert(run.kept.end(), kept.begin(), kept.end());
    }
    const auto rest = alignment.finish();
    run.kept.insert(run.kept.end(), rest.begin(), rest.end());
    run.offset = alignment.offsetFrames();
    return run;
}

} // namespace

TEST(SoundAlignment, FirstKeptSampleStandsForTheOrigin)
{
    struct Case {
        const char* name;
        std::int64_t startUs; // when the stream's first frame was captured; the origin is at 1 s
        std::int64_t expectedOffset;
        int lateBlock; // one block whose time stamp is 300 ms late, -1 for none
        int untimedBlocks = 0; // the first blocks come without a time stamp
    };
    const Case cases[] = {
        {"capture began 30 ms after the origin", 1'030'000, 240, -1},
        {"capture began 1.5 s after the origin", 2'500'000, 12000, -1},
        {"capture began 50 ms before the origin", 950'000, -400, -1},
        {"on time", 1'000'000, 0, -1},
        {"one stray time stamp", 1'030'000, 240, 1},
        {"the first blocks untimed", 1'030'000, 240, -1, 4},
        {"untimed beyond the hold limit", 1'030'000, 0, -1, int(SoundAlignment::kMaxHeldUs / 20'000) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundAlignment alignment(1, kRate, 0x80);
        alignment.setOrigin(1'000'000);
        const int blocks = std::max(20, c.untimedBlocks + 1);
        const FedStream run = feed(alignment, c.startUs, blocks, [&](int b) -> std::optional<std::int64_t> {
            if (b < c.untimedBlocks)
                return std::nullopt;
            return b == c.lateBlock ? 300'000 : 0;
        });
        ASSERT_EQ(run.offset, c.expectedOffset);
        const std::size_t silence = std::size_t(std::max<std::int64_t>(c.expectedOffset, 0));
        const std::size_t dropped = std::size_t(std::max<std::int64_t>(-c.expectedOffset, 0));
        ASSERT_EQ(run.kept.size(), silence + std::size_t(blocks) * kBlock - dropped);
        for (std::size_t i = 0; i < run.kept.size(); ++i)
            ASSERT_EQ(run.kept[i], i < silence ? 0x80 : frameValue(i - silence + dropped)) << "byte " << i;
    }
}

TEST(SoundAlignment, WaitsForTheOriginButNotForever)
{
    // Nothing is kept until the origin is known; blocks held up to the limit are then kept as
    // they came, and so is a stream that ends before the origin was set.
    for (int blocks : {3, int(SoundAlignment::kMaxHeldUs / 20'000) + 5}) {
        SCOPED_TRACE(blocks);
        SoundAlignment alignment(1, kRate, 0x80);
        const FedStream run = feed(alignment, 5'000'000, blocks, [](int) { return std::optional<std::int64_t>(0); });
        EXPECT_EQ(run.offset, 0);
        ASSERT_EQ(run.kept.size(), std::size_t(blocks) * kBlock);
        EXPECT_EQ(run.kept[0], frameValue(0));
    }
    // An origin set after aligning changes nothing.
    SoundAlignment alignment(1, kRate, 0x80);
    alignment.setOrigin(0);
    std::vector<std::uint8_t> block(kBlock, 7);
    for (int b = 0; b < int(SoundAlignment::kEstimates); ++b)
        alignment.add(block, std::int64_t(b + 1) * 20'000);
    ASSERT_EQ(alignment.offsetFrames(), 0);
    alignment.setOrigin(-1'000'000);
    EXPECT_EQ(alignment.add(block, 200'000).size(), kBlock);
}

TEST(SoundAlignment, SixteenBitStereoPadsWithZeroFrames)
{
    SoundAlignment alignment(4, 44100, 0);
    alignment.setOrigin(0);
    std::vector<std::uint8_t> block(4 * 441, 0x55); // 10 ms
    std::vector<std::uint8_t> kept;
    for (int b = 0; b < 6; ++b) {
        // Capture began 10 ms after the origin.
        const auto out = alignment.add(block, 10'000 + std::int64_t(b + 1) * 10'000);
        kept.insert(kept.end(), out.begin(), out.end());
    }
    ASSERT_EQ(alignment.offsetFrames(), 441);
    ASSERT_EQ(kept.size(), 4u * 441 * 7);
    EXPECT_EQ(std::count(kept.begin(), kept.begin() + 4 * 441, 0), 4 * 441);
    EXPECT_EQ(kept[4 * 441], 0x55);
}

TEST(SoundAlignment, DroppedSoundKeepsSampleBoundariesInBlocksOfOddSizes)
{
    // 16-bit mono at 8000 Hz in blocks of 301 bytes: 150.5 sample frames each. Capture began
    // 50 ms (400 frames, 800 bytes) before the origin.
    constexpr std::size_t kOddBlock = 301;
    SoundAlignment alignment(2, kRate, 0);
    alignment.setOrigin(1'000'000);
    std::vector<std::uint8_t> stream, kept;
    std::size_t sent = 0;
    for (int b = 0; b < 40; ++b) {
        std::vector<std::uint8_t> block(kOddBlock);
        for (auto& byte : block)
            byte = frameValue(sent++);
        stream.insert(stream.end(), block.begin(), block.end());
        const std::int64_t endUs = 950'000 + std::int64_t(sent / 2) * 1'000'000 / kRate;
        const auto out = alignment.add(block, endUs);
        kept.insert(kept.end(), out.begin(), out.end());
    }
    const auto rest = alignment.finish();
    kept.insert(kept.end(), rest.begin(), rest.end());
    ASSERT_EQ(alignment.offsetFrames(), -400);
    ASSERT_EQ(kept.size(), stream.size() - 800);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), stream.begin() + 800)) << "the samples are shifted";
}

TEST(SoundAlignment, AbsurdServerTimesAreNoMeasurement)
{
    // Origins and block time stamps at the ends of the 64-bit range: no offset, no overflow.
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min(), highest = std::numeric_limits<std::int64_t>::max();
    const std::pair<std::int64_t, std::int64_t> cases[] = {{highest, lowest}, {lowest, highest}, {0, lowest}};
    for (const auto& [origin, stamp] : cases) {
        SCOPED_TRACE(std::to_string(origin) + " " + std::to_string(stamp));
        SoundAlignment alignment(1, kRate, 0x80);
        alignment.setOrigin(origin);
        std::size_t kept = 0;
        for (int b = 0; b < 10; ++b)
            kept += alignment.add(std::vector<std::uint8_t>(kBlock, 7), stamp).size();
        kept += alignment.finish().size();
        EXPECT_EQ(alignment.offsetFrames(), 0);
        EXPECT_EQ(kept, 10 * kBlock);
    }
}

TEST(SoundAlignment, FollowsTimesThatSettleElsewhere)
{
    // A stream captured from the origin on whose blocks' times move by shiftUs from block 50 on
    // (150 blocks of 20 ms): a lasting move is made up once, by silence or by dropped frames,
    // and the sound after it stands for its new time; jitter and strays move nothing.
    struct Case {
        const char* name;
        std::int64_t shiftUs;
        bool lasting; // else only block 50 is off
        bool jitter;  // every other block 10 ms late besides
        std::int64_t expectedOffset;
    };
    const Case cases[] = {
        {"captured 40 ms later from the middle on", 40'000, true, false, 320},
        {"captured 40 ms earlier from the middle on", -40'000, true, false, -320},
        {"a move within the tolerance", 10'000, true, false, 0},
        {"one block 300 ms late", 300'000, false, false, 0},
        {"10 ms jitter", 0, true, true, 0},
        {"10 ms jitter and a 40 ms move", 40'000, true, true, 320},
    };
    constexpr int kBlocks = 150;
    constexpr int kMoveBlock = 50;
    constexpr std::size_t kTotal = std::size_t(kBlocks) * kBlock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundAlignment alignment(1, kRate, 0x80);
        alignment.setOrigin(1'000'000);
        const FedStream run = feed(alignment, 1'000'000, kBlocks, [&](int b) -> std::optional<std::int64_t> {
            const bool moved = c.lasting ? b >= kMoveBlock : b == kMoveBlock;
            return (moved ? c.shiftUs : 0) + (c.jitter && b % 2 ? 10'000 : 0);
        });
        ASSERT_EQ(run.offset, c.expectedOffset);
        ASSERT_EQ(run.kept.size(), std::size_t(std::int64_t(kTotal) + c.expectedOffset));
        // Untouched before the move, and in step with the new times from a second after it.
        for (std::size_t i = 0; i < std::size_t(kMoveBlock) * kBlock; ++i)
            ASSERT_EQ(run.kept[i], frameValue(i)) << "byte " << i;
        const std::size_t settledFrom = std::size_t(kMoveBlock + 50) * kBlock;
        for (std::size_t i = settledFrom; i < kTotal; ++i)
            ASSERT_EQ(run.kept[std::size_t(std::int64_t(i) + c.expectedOffset)], frameValue(i)) << "frame " << i;
    }
}
