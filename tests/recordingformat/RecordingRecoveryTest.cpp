// Recordings whose program ended before the stop, finished afterwards.
#include "RecordingFixture.h"

#include "platform/core/WavFile.h"
#include "recording/format/FrameDecoder.h"
#include "recording/format/RecordingDecoder.h"
#include "recording/format/RecordingFileReader.h"
#include "recording/format/RecordingRecovery.h"

#include <gtest/gtest.h>

using namespace vornakel;
using namespace vornakel::recording;
using namespace vornakel::recording::test;

namespace {

// These dimensions go into every snapshot and into each recoverRecording call, so the trailer
// header that recovery writes can be checked against them.
constexpr std::uint32_t kWidth = 9, kHeight = 5;

// Snapshot i changes one byte of row i mod height and moves nothing else.
std::vector<Snapshot> changingSnapshots(int count)
{
    std::vector<Snapshot> snapshots;
    BmpImage picture = makeBmpImage(kWidth, kHeight);
    for (int i = 0; i < count; ++i) {
        // Pictures build on each other: each snapshot keeps the earlier changes and writes i + 1
        // at byte i mod 27 of row i mod 5. Snapshot 7, for example, sets byte 7 of row 2 to 8, and
        // the cursor's x follows i.
        picture[kBmpHeaderSize + std::size_t(i % kHeight) * bmpRowStride(kWidth) + std::size_t(i % 27)] = std::uint8_t(i + 1);
        snapshots.push_back({picture, {std::int16_t(i), 3}});
    }
    return snapshots;
}

// Reads the file back after recoverRecording has rewritten it at the same path.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) { return readWholeFile(path.string()); }

} // namespace

TEST(RecordingRecovery, AnUnfinishedFileKeepsItsWholeChunksAndGetsItsEnd)
{
    TemporaryFolder dir;
    const std::vector<std::uint8_t> sound = makeWavFile(1, 8000, 8, std::vector<std::uint8_t>(8000, 0x70));
    // A small FrameBuffer: a chunk every few frames.
    const Recording whole = recordSnapshots(dir / "whole.exe", changingSnapshots(40), sound, 200);
    // Chunk spans point into whole.file. At least four are needed because the cases below damage
    // chunk 4 and cut inside chunk 3's separator.
    const RecordingLayout layout = readRecordingLayout(whole.file);
    ASSERT_GE(layout.chunks.size(), 4u);
    // Byte offset just past chunk k and its separator, which is where the next chunk begins. The
    // span's data pointer minus the file's start gives the chunk's own offset.
    const auto chunkEnd = [&](std::size_t k) {
        return std::size_t(layout.chunks[k].data() + layout.chunks[k].size() - whole.file.data()) + kChunkSeparator.size();
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> file;
        // How many leading chunks recovery must keep; a chunk cut anywhere, even inside its
        // separator, does not count.
        std::size_t wholeChunks;
    };
    // Copies the first size bytes of the finished file, as if writing had stopped there.
    const auto cutAt = [&](std::size_t size) { return std::vector<std::uint8_t>(whole.file.begin(), whole.file.begin() + std::ptrdiff_t(size)); };
    std::vector<Case> cases = {
        {"only the head", cutAt(kPlayerImageSize + kDataMarker.size()), 0},
        {"cut behind chunk 2", cutAt(chunkEnd(1)), 2},
        {"cut inside chunk 3", cutAt(chunkEnd(1) + layout.chunks[2].size() / 2), 2},
        {"cut inside the separator of chunk 3", cutAt(chunkEnd(2) - 3), 2},
        {"cut inside the trailer", cutAt(chunkEnd(layout.chunks.size() - 1) + 10), layout.chunks.size()},
    };
    // A power cut may leave zeros where the last chunk was to be.
    std::vector<std::uint8_t> zeros = cutAt(chunkEnd(2));
    // 4096 zero bytes after chunk 3's separator must not be taken as a fourth chunk.
    zeros.resize(zeros.size() + 4096, 0);
    cases.push_back({"zeros behind chunk 3", zeros, 3});
    std::vector<std::uint8_t> damaged = cutAt(chunkEnd(3));
    // Flipping bits 0x21 in the middle of chunk 4 makes that chunk unusable, so only the first
    // three remain.
    damaged[chunkEnd(2) + layout.chunks[3].size() / 2] ^= 0x21;
    cases.push_back({"chunk 4 damaged", damaged, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "unfinished.exe";
        // Each case rewrites the file, since recoverRecording changes it at this path.
        ASSERT_TRUE(writeWholeFile(path.string(), c.file));
        const std::string wavPath = (dir / "temp.wav").string();
        ASSERT_TRUE(writeWholeFile(wavPath, sound));
        const RecoveryResult result = recoverRecording(path.string(), kWidth, kHeight, wavPath, std::vector<std::uint8_t>(kRecordingTailSize, 0x5A));
        ASSERT_EQ(result.outcome, RecoveryResult::Outcome::Recovered) << result.failure;
        EXPECT_FALSE(result.silent);

        const std::vector<std::uint8_t> recovered = fileBytes(path);
        const DecodedRecording decoded = decodeRecording(recovered);
        // The frames of the whole chunks, decoded on their own.
        RecordingLayout kept = layout;
        // The expected frame count comes from decoding only the kept chunks of the original
        // layout, independently of the recovered file.
        kept.chunks.resize(c.wholeChunks);
        FrameDecoder reference(kept);
        std::size_t frames = 0;
        while (reference.next())
            ++frames;
        ASSERT_EQ(decoded.frames.size(), frames);
        for (std::size_t i = 0; i < frames; ++i)
            EXPECT_EQ(decoded.frames[i].picture, whole.expectedFrames[i].picture) << "frame " << i;
        // With no frames kept the trailer's last elapsed time is 0; otherwise it is the elapsed
        // time of the last kept frame.
        EXPECT_EQ(decoded.trailer.lastElapsedMs, frames == 0 ? 0 : whole.expectedFrames[frames - 1].elapsedMs);
        // Width and height are read as 16-bit little-endian values at offsets 18 and 22 of the
        // trailer header.
        EXPECT_EQ(readLe16(decoded.trailer.header.data() + 18), kWidth);
        EXPECT_EQ(readLe16(decoded.trailer.header.data() + 22), kHeight);
        // The sound comes back whole from temp.wav, since the result was not silent.
        EXPECT_EQ(decoded.wav, sound);
        // Its head and chunks stay as they were.
        const std::size_t head = c.wholeChunks == 0 ? kPlayerImageSize + kDataMarker.size() : chunkEnd(c.wholeChunks - 1);
        EXPECT_TRUE(std::equal(whole.file.begin(), whole.file.begin() + std::ptrdiff_t(head), recovered.begin()));
    }
}

TEST(RecordingRecovery, WholeFilesAndOtherFilesAreLeftAsTheyAre)
{
    TemporaryFolder dir;
    // The sound is 800 bytes here, and recordSnapshots uses its default FrameBuffer capacity.
    const std::vector<std::uint8_t> sound = makeWavFile(1, 8000, 8, std::vector<std::uint8_t>(800, 0x70));
    const Recording whole = recordSnapshots(dir / "whole.exe", changingSnapshots(5), sound);
    const std::vector<std::uint8_t> tail(kRecordingTailSize, 0x5A);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        RecoveryResult::Outcome outcome;
    };
    // A finished recording is AlreadyWhole. A file of the player image size plus 100 bytes of 7,
    // and an empty file, are NotARecording. Each file's bytes stay as written.
    const Case cases[] = {
        {"finished by its recording", whole.file, RecoveryResult::Outcome::AlreadyWhole},
        {"replaced by another file", std::vector<std::uint8_t>(kPlayerImageSize + 100, 7), RecoveryResult::Outcome::NotARecording},
        {"replaced by an empty file", {}, RecoveryResult::Outcome::NotARecording},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "file.exe";
        ASSERT_TRUE(writeWholeFile(path.string(), c.file));
        EXPECT_EQ(recoverRecording(path.string(), kWidth, kHeight, {}, tail).outcome, c.outcome);
        EXPECT_EQ(fileBytes(path), c.file);
    }
    // A path with no file is NotARecording, and recovery does not create the file.
    EXPECT_EQ(recoverRecording((dir / "deleted.exe").string(), kWidth, kHeight, {}, tail).outcome,
              RecoveryResult::Outcome::NotARecording);
    EXPECT_FALSE(std::filesystem::exists(dir / "deleted.exe"));

    // Without its sound file it is finished silent.
    const auto silent = dir / "silent.exe";
    // Dropping the last 1000 bytes leaves an unfinished recording. With an empty sound path the
    // recovered file carries no wav and result.silent is set.
    ASSERT_TRUE(writeWholeFile(silent.string(), std::vector<std::uint8_t>(whole.file.begin(), whole.file.end() - 1000)));
    const RecoveryResult result = recoverRecording(silent.string(), kWidth, kHeight, {}, tail);
    EXPECT_EQ(result.outcome, RecoveryResult::Outcome::Recovered);
    EXPECT_TRUE(result.silent);
    EXPECT_TRUE(decodeRecording(fileBytes(silent)).wav.empty());
}
