// The frame-difference encoder: which frames and RowPatches a snapshot gives, and FrameBuffer's
// flushes and limits.
#include "recording/format/Compression.h"
#include "recording/format/FrameDecoder.h"
#include "recording/format/FrameEncoder.h"
#include "recording/format/RowDiff.h"

#include <gtest/gtest.h>

#include <random>

using namespace vornakel;
using namespace vornakel::recording;

namespace {

// One encoder over a buffer whose flushes are collected as uncompressed chunks.
struct EncoderRig {
    // The flush callback copies the completed frames out as one chunk and then drops them. The
    // clock callback returns now, so a test sets a frame's elapsed time by assigning now.
    explicit EncoderRig(std::size_t capacity = 1 << 20)
        : buffer(capacity)
        , encoder(
              buffer,
              [this](FrameBuffer& b) {
                  auto done = b.completedFrames();
                  chunks.emplace_back(done.begin(), done.end());
                  b.dropCompletedFrames();
              },
              [this] { return now; })
    {
    }
    // These are the completed frames not yet flushed, which a flush would hand out next.
    std::vector<std::uint8_t> pending() const
    {
        auto done = buffer.completedFrames();
        return {done.begin(), done.end()};
    }

    FrameBuffer buffer;
    std::int32_t now = 1234;
    std::vector<std::vector<std::uint8_t>> chunks;
    // Declared last, so the buffer, now and chunks that it and its callbacks refer to are already
    // built when it is constructed.
    FrameEncoder encoder;
};

std::int32_t patchStart(const std::vector<std::uint8_t>& frames, std::size_t patchAt)
{
    // The RowPatch header is 6 bytes and its data follows, as the tests read it at at + 6.
    return readRowPatchHeader(frames.data() + patchAt).start;
}

std::int16_t patchLength(const std::vector<std::uint8_t>& frames, std::size_t patchAt)
{
    return readRowPatchHeader(frames.data() + patchAt).length;
}

} // namespace

TEST(RowDiff, FindsTheOuterDifferencesAtEveryPositionAndLength)
{
    std::mt19937 rng(7);
    // The lengths sit around multiples of 8, 32 and 64, plus one long row.
    for (std::size_t length : {1u, 3u, 7u, 8u, 9u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 5760u}) {
        const std::vector<std::uint8_t> a = [&] {
            std::vector<std::uint8_t> v(length);
            for (auto& b : v)
                b = std::uint8_t(rng());
            return v;
        }();
        EXPECT_FALSE(findChangedSpan(a.data(), a.data(), length)) << length;
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<std::uint8_t> b = a;
            const std::size_t i = rng() % length;
            // j can equal i, so spans of a single byte are tried as well.
            const std::size_t j = i + rng() % (length - i);
            // XOR with a value from 1 to 255 always changes the byte, so i and j are certain to
            // differ.
            b[i] = std::uint8_t(a[i] ^ (1 + rng() % 255));
            b[j] = std::uint8_t(a[j] ^ (1 + rng() % 255));
            // Applied only when at least one byte lies strictly between i and j.
            if (j - i >= 2 && rng() % 2)
                b[i + (j - i) / 2] ^= 0x80; // a difference in between must not matter
            const auto span = findChangedSpan(a.data(), b.data(), length);
            ASSERT_TRUE(span) << length;
            EXPECT_EQ(span->first, i) << length;
            EXPECT_EQ(span->last, j) << length;
        }
    }
}

TEST(FrameEncoder, UnchangedScreenWithPointerAtRestAddsNothing)
{
    EncoderRig rig;
    BmpImage picture = makeBmpImage(5, 4);
    // Byte 60 is 54 + 6, a pixel byte of the first stored row, so the first frame carries a
    // RowPatch.
    picture[60] = 9;
    ASSERT_EQ(rig.encoder.addSnapshot(makeBmpImage(5, 4), picture, {3, 4}), EncodeResult::FrameWritten);
    const std::size_t used = rig.buffer.writePosition();
    for (int pass = 0; pass < 50; ++pass)
        EXPECT_EQ(rig.encoder.addSnapshot(picture, picture, {3, 4}), EncodeResult::NoFrame);
    EXPECT_EQ(rig.buffer.writePosition(), used);
    EXPECT_TRUE(rig.chunks.empty());
}

TEST(FrameEncoder, PointerMoveAloneGivesATenByteFrame)
{
    EncoderRig rig;
    const BmpImage picture = makeBmpImage(4, 4);
    ASSERT_EQ(rig.encoder.addSnapshot(picture, picture, {-5, 700}), EncodeResult::FrameWritten);
    const auto frames = rig.pending();
    // Only the cursor changed, so the frame is the 10-byte header with no RowPatch. Its time is
    // 1234 from rig.now.
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(readFrameHeader(frames.data()), (FrameHeader{{-5, 700}, 1234, 0}));
    EXPECT_EQ(rig.encoder.lastElapsedMs(), 1234);
}

TEST(FrameEncoder, RowPatchesCoverFirstToLastChangedByteOfEachRow)
{
    // Widths whose rows carry 0, 3, 2 and 1 fill bytes.
    for (std::uint32_t width : {4u, 3u, 2u, 5u}) {
        SCOPED_TRACE(width);
        // Rows are padded to a multiple of 4 bytes. Width 3 gives 9 colour bytes and stride 12, so
        // 3 fill bytes; width 5 gives 15 and stride 16, so 1 fill byte.
        const std::size_t stride = bmpRowStride(width);
        const std::size_t rowBytes = 3 * width;
        EncoderRig rig;
        const BmpImage before = makeBmpImage(width, 4);
        BmpImage after = before;
        after[54 + 0 * stride + 1] = 1;                                   // row 1: one byte
        after[54 + 1 * stride] = 2;                                       // row 2: first and last
        after[54 + 1 * stride + rowBytes - 1] = 3;
        // row 3 unchanged; fill bytes of rows 3 and 4 differ, which no RowPatch may carry
        for (std::size_t f = rowBytes; f < stride; ++f)
            after[54 + 2 * stride + f] = 0xEE;
        after[54 + 3 * stride + rowBytes - 1] = 4;                       // row 4: its last byte
        for (std::size_t f = rowBytes; f < stride; ++f)
            after[54 + 3 * stride + f] = 0xEE;

        ASSERT_EQ(rig.encoder.addSnapshot(before, after, {}), EncodeResult::FrameWritten);
        const auto frames = rig.pending();
        ASSERT_EQ(readFrameHeader(frames.data()).rowPatchCount, 3);
        std::size_t at = kFrameHeaderSize;
        // The stored start is the byte offset plus one: the byte at 54 + 1 gives 56.
        EXPECT_EQ(patchStart(frames, at), std::int32_t(54 + 1 + 1));
        EXPECT_EQ(patchLength(frames, at), 1);
        EXPECT_EQ(frames[at + 6], 1);
        // Each RowPatch takes its 6 header bytes plus its length, here 6 + 1.
        at += 7;
        EXPECT_EQ(patchStart(frames, at), std::int32_t(54 + stride + 1));
        EXPECT_EQ(patchLength(frames, at), std::int16_t(rowBytes));
        at += 6 + rowBytes;
        EXPECT_EQ(patchStart(frames, at), std::int32_t(54 + 3 * stride + rowBytes - 1 + 1));
        EXPECT_EQ(patchLength(frames, at), 1);
        EXPECT_EQ(frames[at + 6], 4);
        // No bytes follow the third RowPatch, so row 3 and the fill bytes produced nothing.
        EXPECT_EQ(at + 7, frames.size());
    }
}

TEST(FrameEncoder, BlackRowsGiveNoRowPatchInTheFirstFrame)
{
    EncoderRig rig;
    BmpImage first = makeBmpImage(3, 5);
    const std::size_t stride = bmpRowStride(3);
    first[54 + 1 * stride + 4] = 0x40; // only rows 2 and 4 are not black
    first[54 + 3 * stride] = 0x41;
    // Diffing against an all-zero image means black rows match and give no RowPatch.
    ASSERT_EQ(rig.encoder.addSnapshot(BmpImage(first.size(), 0), first, {}), EncodeResult::FrameWritten);
    const auto frames = rig.pending();
    ASSERT_EQ(readFrameHeader(frames.data()).rowPatchCount, 2);
    // Width 3 gives stride 12, so the start is 54 + 12 + 4 + 1 = 71. The second RowPatch starts at
    // 10 + 6 + 1 = 17, because the first carries one byte.
    EXPECT_EQ(patchStart(frames, 10), std::int32_t(54 + stride + 4 + 1));
    EXPECT_EQ(patchStart(frames, 17), std::int32_t(54 + 3 * stride + 1));
}

TEST(FrameEncoder, FlushInTheMiddleOfAFrameKeepsThatFrameForTheNextChunk)
{
    // Room for the first frame (10 + 2 x (6 + 12)) and a little more, not for all of the second.
    EncoderRig rig(80);
    const BmpImage black = makeBmpImage(4, 2);
    BmpImage white = black;
    // 4 x 2 pixels with stride 12 gives two RowPatches of 6 + 12 bytes, so each frame is 46 bytes.
    // Two frames need 92 bytes, more than the 80 available.
    std::fill(white.begin() + 54, white.end(), 0xFF);
    ASSERT_EQ(rig.encoder.addSnapshot(black, white, {1, 1}), EncodeResult::FrameWritten);
    rig.now = 2000;
    ASSERT_EQ(rig.encoder.addSnapshot(white, black, {1, 1}), EncodeResult::FrameWritten);

    ASSERT_EQ(rig.chunks.size(), 1u);
    EXPECT_EQ(rig.chunks[0].size(), 46u); // exactly the first frame
    EXPECT_EQ(readFrameHeader(rig.chunks[0].data()).elapsedMs, 1234);
    const auto second = rig.pending(); // begins at the start of FrameBuffer
    ASSERT_EQ(second.size(), 46u);
    EXPECT_EQ(readFrameHeader(second.data()), (FrameHeader{{1, 1}, 2000, 2}));
    // Offset 16 is 10 header bytes plus 6 RowPatch header bytes, the first data byte, which is
    // black in the second frame.
    EXPECT_EQ(second[16], 0);
}

TEST(FrameEncoder, FrameLargerThanFrameBufferIsRefusedAndLeavesEarlierFramesWhole)
{
    EncoderRig rig(60);
    const BmpImage black = makeBmpImage(4, 4);
    BmpImage small = black;
    small[54] = 1;
    ASSERT_EQ(rig.encoder.addSnapshot(black, small, {}), EncodeResult::FrameWritten);
    BmpImage full = black;
    // With stride 12 this needs 10 + 4 x 18 = 82 bytes against a capacity of 60.
    std::fill(full.begin() + 54, full.end(), 0x77); // 10 + 4 x 18 bytes > 60
    EXPECT_EQ(rig.encoder.addSnapshot(small, full, {}), EncodeResult::FrameDoesNotFit);
    // The earlier frame went out whole; nothing of the refused frame is kept.
    ASSERT_EQ(rig.chunks.size(), 1u);
    // The earlier frame is 10 + 6 + 1 = 17 bytes.
    EXPECT_EQ(rig.chunks[0].size(), 17u);
    EXPECT_FALSE(rig.buffer.hasCompletedFrames());
    // The write position is one frame header in, where a fresh frame begins, not past any bytes of
    // the refused frame.
    EXPECT_EQ(rig.buffer.writePosition(), kFrameHeaderSize);
    EXPECT_EQ(rig.encoder.lastElapsedMs(), 1234);
}

TEST(FrameEncoder, ABandOfRowsGivesTheWholePicturesFrameAndBringsPreviousUpToDate)
{
    // Widths with and without fill bytes; bands at the top, in the middle, at the bottom, empty
    // and whole (rows counted from the top; the picture is stored bottom-up).
    struct Case {
        std::uint32_t width, top, bottom;
    };
    const Case cases[] = {{5, 0, 2}, {5, 2, 5}, {8, 4, 6}, {8, 3, 3}, {7, 0, 6}, {8, 5, 6}};
    constexpr std::uint32_t kHeight = 6;
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, rows " << c.top << ".." << c.bottom);
        BmpImage previous = makeBmpImage(c.width, kHeight);
        for (std::size_t i = kBmpHeaderSize; i < previous.size(); ++i)
            previous[i] = std::uint8_t(rng() % 3);
        BmpImage current = previous;
        const std::size_t stride = bmpRowStride(c.width);
        for (std::uint32_t y = c.top; y < c.bottom; ++y) {
            // Row y from the top is stored at index kHeight - 1 - y, because the picture is stored
            // bottom-up.
            std::uint8_t* row = current.data() + kBmpHeaderSize + stride * (kHeight - 1 - y);
            // The first and last colour bytes of some rows, a byte in between of others.
            if (y % 2 == 0) {
                // Bytes hold 0 to 2, and XOR with 0x40 or 0x10 always changes them.
                row[0] ^= 0x40;
                row[3 * c.width - 1] ^= 0x40;
            } else {
                // The index falls between 1 and 3 x width - 2, strictly inside the colour bytes.
                row[1 + rng() % (3 * c.width - 2)] ^= 0x10;
            }
        }
        EncoderRig whole, band;
        ASSERT_EQ(whole.encoder.addSnapshot(previous, current, {4, 4}), EncodeResult::FrameWritten);
        ASSERT_EQ(band.encoder.addSnapshotRows(previous, current, {4, 4}, {c.top, c.bottom}), EncodeResult::FrameWritten);
        EXPECT_EQ(band.pending(), whole.pending());
        // The band call must leave previous equal to current.
        EXPECT_EQ(previous, current);
        // Nothing left to store: the same picture with the pointer at rest gives no frame.
        EXPECT_EQ(band.encoder.addSnapshotRows(previous, current, {4, 4}, {0, kHeight}), EncodeResult::NoFrame);
    }
    EncoderRig rig;
    BmpImage picture = makeBmpImage(4, kHeight);
    // A band ending past the last row, or one whose top lies below its bottom, is refused.
    EXPECT_EQ(rig.encoder.addSnapshotRows(picture, picture, {1, 1}, {2, kHeight + 1}), EncodeResult::SnapshotMismatch);
    EXPECT_EQ(rig.encoder.addSnapshotRows(picture, picture, {1, 1}, {3, 2}), EncodeResult::SnapshotMismatch);
}

TEST(FrameEncoder, RefusesScreensBeyondTheFormatAndMismatchedSnapshots)
{
    struct Case { BmpImage previous, current; EncodeResult expected; };
    BmpImage wide(kBmpHeaderSize, 0);
    // 32,769 row bytes do not fit the 16-bit signed RowPatch length that patchLength reads, whose
    // maximum is 32,767.
    writeBmpHeader(wide.data(), 10923, 1); // 3 x 10,923 = 32,769
    BmpImage tall(kBmpHeaderSize, 0);
    writeBmpHeader(tall.data(), 1, 32768);
    BmpImage huge(kBmpHeaderSize, 0);
    writeBmpHeader(huge.data(), 65536 + 2, 1); // its low 16 bits alone would look harmless
    const Case cases[] = {
        {wide, wide, EncodeResult::ScreenTooLarge},
        {tall, tall, EncodeResult::ScreenTooLarge},
        {huge, huge, EncodeResult::ScreenTooLarge},
        {makeBmpImage(4, 4), makeBmpImage(4, 5), EncodeResult::SnapshotMismatch},
        {makeBmpImage(4, 4), BmpImage(20, 0), EncodeResult::SnapshotMismatch},
        {BmpImage(kBmpHeaderSize, 0), makeBmpImage(2, 2), EncodeResult::SnapshotMismatch},
    };
    for (const Case& c : cases) {
        EncoderRig rig;
        EXPECT_EQ(rig.encoder.addSnapshot(c.previous, c.current, {9, 9}), c.expected);
        EXPECT_FALSE(rig.buffer.hasCompletedFrames());
    }
    // The largest screen the format holds is accepted.
    EncoderRig rig(1 << 26);
    // 3 x 10,922 = 32,766 row bytes still fit. The buffer is made large enough to hold such a
    // frame.
    const BmpImage widest = makeBmpImage(10922, 2);
    EXPECT_EQ(rig.encoder.addSnapshot(widest, widest, {1, 0}), EncodeResult::FrameWritten);
}

// FrameBuffer filled to capacity - k by one frame, then pointer-only frames, then a changed row:
// every frame keeps its header bytes inside the buffer, and the chunks decode to the same frames.
class FrameBufferRoom : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(FrameBufferRoom, EveryFrameStaysInsideTheBufferAndTheChunksDecode)
{
    const auto [k, pointerOnlyFrames] = GetParam();
    constexpr std::size_t capacity = 256;
    constexpr std::uint32_t width = 80, height = 2;
    EncoderRig rig(capacity);
    struct Expected {
        CursorPosition cursor;
        BmpImage picture;
    };
    std::vector<Expected> expected;
    BmpImage previous = makeBmpImage(width, height);
    const auto add = [&](const BmpImage& current, CursorPosition cursor) {
        ASSERT_EQ(rig.encoder.addSnapshot(previous, current, cursor), EncodeResult::FrameWritten);
        // Every frame must leave the write position, which lies past the header bytes kept for the
        // next frame, within capacity.
        ASSERT_LE(rig.buffer.writePosition(), capacity) << "the kept header bytes lie outside the buffer";
        expected.push_back({cursor, current});
        previous = current;
    };

    // One RowPatch of this length leaves the next frame's kept bytes ending at capacity - k.
    const std::size_t length = capacity - std::size_t(k) - 2 * kFrameHeaderSize - kRowPatchHeaderSize;
    BmpImage filled = previous;
    filled[54] = 1;
    filled[54 + length - 1] = 2;
    add(filled, {1, 1});
    ASSERT_EQ(rig.buffer.writePosition(), capacity - std::size_t(k));
    // Pointer-only frames add 10 bytes each, forcing flushes at every leftover size.
    for (int i = 0; i < pointerOnlyFrames; ++i)
        add(filled, {std::int16_t(2 + i), 5});
    BmpImage changed = filled;
    changed[54 + bmpRowStride(width) + 7] = 3;
    add(changed, {std::int16_t(2 + pointerOnlyFrames), 5});

    // The frames still pending become the last chunk, so the chunks together hold every frame.
    rig.chunks.push_back(rig.pending());
    std::vector<std::vector<std::uint8_t>> compressed;
    RecordingLayout layout;
    for (const auto& chunk : rig.chunks) {
        // No chunk may exceed capacity minus one frame header, consistent with those header bytes
        // being kept in the buffer.
        ASSERT_LE(chunk.size(), capacity - kFrameHeaderSize);
        compressed.push_back(compressBytes(chunk));
    }
    for (const auto& block : compressed)
        layout.chunks.emplace_back(block);
    layout.trailer = makeTrailer(rig.now, changed, width, height);
    FrameDecoder decoder(layout);
    // The decoder replays the compressed chunks in order. Each frame's cursor and rebuilt picture
    // must match what was added, with no extra frame at the end.
    for (const Expected& frame : expected) {
        const auto header = decoder.next();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->cursor, frame.cursor);
        EXPECT_EQ(decoder.picture(), frame.picture);
    }
    EXPECT_FALSE(decoder.next());
}

// The values of k, 0 to 25, cover leftovers below, at and above one frame header (10) and a header
// plus a one-byte RowPatch (17).
INSTANTIATE_TEST_SUITE_P(NearlyFull, FrameBufferRoom,
                         ::testing::Combine(::testing::Range(0, 26), ::testing::Values(1, 3, 10)));
