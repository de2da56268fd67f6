// The writer's streamed compression, and files whose writes fail: each ends as a whole file of
// the chunks written before the failure, or says that it is not whole.
#include "RecordingFixture.h"

#include "recording/format/Compression.h"
#include "recording/format/RecordingDecoder.h"
#include "recording/format/RecordingFileReader.h"
#include "recording/format/RecordingFileWriter.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <optional>
#include <zstd.h>

using namespace vornakel;
using namespace vornakel::recording;
using namespace vornakel::recording::test;

namespace {

// Checks BlockCompressor, which compresses a block of a declared size piece by piece and hands the
// output to a sink, and RecordingFileWriter when writes fail. The writer tests feed chunks through
// writeChunk, or through a FrameEncoder whose flush callback calls writer.flush. They then call
// finish with the last FrameBuffer, the trailer header, a WAV path and the tail. A FileSizeLimit
// makes writes fail at chosen file sizes. kHeadSize is the player image plus the first DataMarker,
// the file's size before any chunk.
constexpr std::size_t kHeadSize = kPlayerImageSize + kDataMarker.size();

TEST(BlockCompressor, StreamsOneBlockInSmallPiecesThatDecompressesToTheBytes)
{
    std::mt19937 rng(11);
    // Empty, tiny, and larger than many output pieces, fed in steps that do not divide it.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(9'000'001)}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes = randomBytes(rng, size);
        // The first half becomes runs of 1000 equal bytes; the second half stays random.
        for (std::size_t i = 0; i < size / 2; ++i)
            bytes[i] = std::uint8_t(i / 1000); // half compressible, half not
        std::vector<std::uint8_t> block;
        std::size_t largestPiece = 0;
        // The sink collects every piece and records the largest; returning true lets compression
        // go on.
        BlockCompressor compressor(size, [&](std::span<const std::uint8_t> piece) {
            largestPiece = std::max(largestPiece, piece.size());
            block.insert(block.end(), piece.begin(), piece.end());
            return true;
        });
        for (std::size_t at = 0; at < size; at += 777'777)
            ASSERT_TRUE(compressor.add(std::span(bytes).subspan(at, std::min<std::size_t>(777'777, size - at))));
        ASSERT_TRUE(compressor.finish());
        // Output arrives in pieces no larger than zstd's recommended stream output size.
        EXPECT_LE(largestPiece, ZSTD_CStreamOutSize());
        EXPECT_EQ(ZSTD_getFrameContentSize(block.data(), block.size()), size); // readers size by it
        // compressedBlockSize finds the block's end from its own bytes, which must match the whole
        // collected length.
        EXPECT_EQ(compressedBlockSize(block), block.size());
        EXPECT_EQ(decompressBlock(block, size), bytes);
        // Streaming must give the same bytes as one-shot compressBytes.
        EXPECT_EQ(block, compressBytes(bytes));
    }
}

TEST(BlockCompressor, RefusesMoreOrFewerBytesThanToldAndStopsWhenTheSinkRefuses)
{
    const std::vector<std::uint8_t> bytes(1000, 7);
    {
        // Told 999 bytes but given 1000: add or finish must throw.
        BlockCompressor compressor(999, [](auto) { return true; });
        EXPECT_THROW({ compressor.add(bytes); compressor.finish(); }, std::runtime_error);
    }
    {
        // Told 1001 bytes but given 1000: finish finds bytes missing and throws.
        BlockCompressor compressor(1001, [](auto) { return true; });
        compressor.add(bytes);
        EXPECT_THROW(compressor.finish(), std::runtime_error);
    }
    // A sink that refuses every piece makes finish return false instead of throwing.
    BlockCompressor compressor(bytes.size(), [](auto) { return false; });
    compressor.add(bytes);
    EXPECT_FALSE(compressor.finish());
}

// Snapshots of noise: frames that hardly compress, one chunk each.
std::vector<Snapshot> noisySnapshots(int count)
{
    // Fixed seed, so every call returns the same noise.
    std::mt19937 rng(5);
    std::vector<Snapshot> snapshots;
    for (int i = 0; i < count; ++i) {
        // 200 pixels × 3 = 600 bytes a row, a multiple of 4, so the noise covers every byte after
        // the header.
        Snapshot s{makeBmpImage(200, 100), {std::int16_t(i), 0}}; // rows of 600 bytes, no fill bytes
        const auto noise = randomBytes(rng, s.picture.size() - kBmpHeaderSize);
        std::copy(noise.begin(), noise.end(), s.picture.begin() + kBmpHeaderSize);
        snapshots.push_back(s);
    }
    return snapshots;
}

} // namespace

TEST(RecordingFileWriter, StreamedChunkDecompressesToExactlyTheFramesAndReportsItsProgress)
{
    TemporaryFolder dir;
    std::mt19937 rng(3);
    // Larger than several compression steps, and not a multiple of one.
    const std::vector<std::uint8_t> frames = randomBytes(rng, 13'000'017);
    RecordingFileWriter writer;
    ASSERT_TRUE(writer.open((dir / "chunk.exe").string(), std::vector<std::uint8_t>(kPlayerImageSize, 1)));
    std::vector<std::size_t> progress;
    // 4321 becomes the trailer's lastElapsedMs; the callback receives the count of input bytes
    // consumed so far.
    ASSERT_TRUE(writer.writeChunk(frames, 4321, [&](std::size_t consumed) { progress.push_back(consumed); }));
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), frames.size());

    // An empty buffer, so finish adds no chunk and the file keeps exactly one.
    FrameBuffer empty(64);
    // A four-byte sound file, which decompressAudio must return unchanged.
    ASSERT_TRUE(writeWholeFile((dir / "s.wav").string(), asBytes("RIFF")));
    const FinishResult result = writer.finish(empty, makeTrailer(0, {}, 2, 2).header, (dir / "s.wav").string(),
                                              std::vector<std::uint8_t>(kRecordingTailSize, 2));
    EXPECT_TRUE(result.playable);
    const auto file = readWholeFile((dir / "chunk.exe").string());
    const RecordingLayout layout = readRecordingLayout(file);
    ASSERT_EQ(layout.chunks.size(), 1u);
    EXPECT_EQ(decompressBlock(layout.chunks[0], kFrameBufferCapacity), frames);
    EXPECT_EQ(layout.trailer.lastElapsedMs, 4321);
    EXPECT_EQ(decompressAudio(layout), std::vector<std::uint8_t>({'R', 'I', 'F', 'F'}));
}

TEST(RecordingFileWriter, AFailedWriteCutsTheFileBackToItsLastWholeChunkAndFinishesItWhenThereIsRoom)
{
    const std::vector<Snapshot> snapshots = noisySnapshots(3);
    std::mt19937 rng(9);
    const std::vector<std::uint8_t> wav = randomBytes(rng, 30'000);
    // Size of the file's end when no sound goes in: trailer, 20 bytes, the compressed empty block,
    // 12 bytes and the tail.
    const std::size_t endSilent = kTrailerSize + 20 + compressBytes({}).size() + 12 + kRecordingTailSize;
    constexpr int kNever = -1;
    struct Case {
        const char* name;
        int fullAfterChunks;   // the disk fills up (1000 bytes left) once this many chunks are in
        bool forAMoment;       // and has room again right after the failed write
        std::optional<std::size_t> roomAtEnd; // bytes left for the end
        bool wavMissing;
        std::size_t chunksKept;
        bool playable;
        bool silent;
    };
    // After a failed chunk, later flushes stay unwritten even with room, so the first case keeps 1
    // chunk; endSilent + 100 fits a silent end but not 30,000 random sound bytes; endSilent − 1
    // fits neither and leaves an unplayable file.
    const Case cases[] = {
        {"full for a moment during the second chunk", 1, true, {}, false, 1, true, false},
        {"full from the first chunk on", 0, false, {}, false, 0, false, true},
        {"room at the end for the pictures but not the sound", kNever, false, endSilent + 100, false, 3, true, true},
        {"full at the end", kNever, false, endSilent - 1, false, 3, false, true},
        {"a sound file that cannot be read", kNever, false, {}, true, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder dir;
        const std::string path = (dir / "r.exe").string(), wavPath = (dir / "s.wav").string();
        if (!c.wavMissing)
            ASSERT_TRUE(writeWholeFile(wavPath, wav));
        testkit::FileSizeLimit limit;
        RecordingFileWriter writer;
        ASSERT_TRUE(writer.open(path, std::vector<std::uint8_t>(kPlayerImageSize, 1)));
        // 1 MB holds a 60,000-byte frame easily, so only the explicit flush after each snapshot
        // writes chunks, one per snapshot.
        FrameBuffer buffer(1 << 20);
        // now advances 100 ms per snapshot, so lastElapsedMs is 100 times the number of kept
        // chunks.
        std::int32_t now = 0;
        FrameEncoder encoder(buffer, [&](FrameBuffer& b) { writer.flush(b); }, [&] { return now; });
        BmpImage previous = makeBmpImage(200, 100);
        std::size_t chunksWritten = 0;
        std::size_t wholeSize = kHeadSize; // the file up to its last whole chunk
        for (const Snapshot& s : snapshots) {
            now += 100;
            ASSERT_EQ(encoder.addSnapshot(previous, s.picture, s.cursor), EncodeResult::FrameWritten);
            previous = s.picture;
            // The limit is set only while the writer is still ok, at the whole size plus 1000
            // bytes, far below one noisy chunk.
            if (int(chunksWritten) == c.fullAfterChunks && writer.ok())
                limit.set(wholeSize + 1000);
            const bool written = writer.flush(buffer);
            // Room comes back right after the failure, to show that the writer does not resume.
            if (c.forAMoment && !written)
                limit.lift();
            if (written) {
                ++chunksWritten;
                // Re-read after each written chunk to learn the size of the whole file.
                wholeSize = readWholeFile(path).size();
            }
            // After every flush, written or not, the file must end at its last whole chunk.
            EXPECT_EQ(readWholeFile(path).size(), wholeSize) << "a torn or late chunk";
        }
        EXPECT_EQ(chunksWritten, c.chunksKept);
        // ok() stays true only if every snapshot's chunk was written.
        EXPECT_EQ(writer.ok(), c.chunksKept == snapshots.size());
        if (c.roomAtEnd)
            limit.set(wholeSize + *c.roomAtEnd);
        const FinishResult result = writer.finish(buffer, makeTrailer(0, previous, 200, 100).header, wavPath,
                                                  std::vector<std::uint8_t>(kRecordingTailSize, 2));
        limit.lift();
        EXPECT_EQ(result.playable, c.playable);
        EXPECT_EQ(result.cutShort, c.chunksKept < snapshots.size());
        // A failure message appears whenever a limit was set, even when the result is still
        // playable.
        EXPECT_EQ(result.failure.empty(), c.fullAfterChunks == kNever && !c.roomAtEnd) << result.failure;
        EXPECT_EQ(result.lastElapsedMs, std::int32_t(100 * c.chunksKept));

        const auto file = readWholeFile(path);
        // Unplayable: cut back to the whole size and refused by the decoder.
        if (!c.playable) {
            // Cut back to the last whole chunk: nothing torn, nothing that passes for finished.
            EXPECT_EQ(file.size(), wholeSize);
            EXPECT_THROW(decodeRecording(file), RecordingFormatError);
            continue;
        }
        EXPECT_EQ(result.silent, c.silent);
        const DecodedRecording decoded = decodeRecording(file);
        ASSERT_EQ(decoded.frames.size(), c.chunksKept);
        for (std::size_t i = 0; i < c.chunksKept; ++i)
            EXPECT_EQ(decoded.frames[i].picture, snapshots[i].picture) << i;
        EXPECT_EQ(decoded.trailer.lastElapsedMs, std::int32_t(100 * c.chunksKept));
        // A silent result holds an empty sound part.
        EXPECT_EQ(decoded.wav, c.silent ? std::vector<std::uint8_t>{} : wav);
    }
}
