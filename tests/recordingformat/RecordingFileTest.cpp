// RecordingFiles written by the real encoder and writer and read back by the decoder.
#include "RecordingFixture.h"

#include "platform/core/WavFile.h"
#include "recording/format/Compression.h"
#include "recording/format/FrameDecoder.h"
#include "recording/format/RecordingDecoder.h"
#include "recording/format/RecordingFileReader.h"
#include "recording/format/RecordingFileWriter.h"
#include "tests/support/RleFrame.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::recording;
using namespace vornakel::recording::test;

namespace {

// Builds recordings through the fixture's recordSnapshots, which drives the real FrameEncoder and
// RecordingFileWriter, then checks the bytes with the reader and the decoder. The tests cover the
// layout of an empty recording, replacement of an earlier file, chunks that split into whole
// frames, random round trips, and marker bytes inside compressed data. They also cover truncated
// or damaged files, forged picture and sound sizes decoded in a memory-limited child process, and
// sound read only as far as the pictures play. kDataStart is the offset just past the player image
// and the first DataMarker.
constexpr std::size_t kDataStart = kPlayerImageSize + kDataMarker.size();

// Compares the decoder's cursor, elapsed time and whole picture with what recordSnapshots logged
// for each written frame, then the trailer's last elapsed time; the frame index is added to each
// failure message.
void expectFramesMatch(const DecodedRecording& decoded, const Recording& recording)
{
    // ASSERT rather than EXPECT: with unequal counts the loop below would index past the shorter
    // vector.
    ASSERT_EQ(decoded.frames.size(), recording.expectedFrames.size());
    for (std::size_t i = 0; i < decoded.frames.size(); ++i) {
        const DecodedFrame& got = decoded.frames[i];
        const RecordedFrame& want = recording.expectedFrames[i];
        EXPECT_EQ(got.header.cursor, want.cursor) << i;
        EXPECT_EQ(got.header.elapsedMs, want.elapsedMs) << i;
        // Compared with == inside EXPECT_TRUE so a mismatch prints only the frame number, not two
        // whole pictures.
        EXPECT_TRUE(got.picture == want.picture) << "picture of frame " << i;
    }
    EXPECT_EQ(decoded.trailer.lastElapsedMs, recording.lastElapsedMs);
}

// A random sequence of snapshots: rectangles painted, single bytes changed, passes without
// change, pointer moves. Fill bytes stay zero, as in real snapshots.
std::vector<Snapshot> randomSnapshots(std::mt19937& rng, std::uint32_t width, std::uint32_t height, int count)
{
    std::vector<Snapshot> snapshots;
    // current carries every change forward, so each snapshot is the previous one plus at most one
    // change, and a pass with no change repeats it exactly.
    Snapshot current{makeBmpImage(width, height), {}};
    // Row length in bytes including fill; rows are written from byte 54 on, so pixel (x, y) starts
    // at 54 + y·stride + 3·x.
    const std::size_t stride = bmpRowStride(width);
    for (int i = 0; i < count; ++i) {
        switch (rng() % 4) {
        case 0: { // a rectangle of one random colour
            // Inclusive bounds inside the picture: with width 7 and x0 = 5, x1 is 5 or 6; width
            // and height must be at least 1 or the modulo divides by zero.
            const std::uint32_t x0 = rng() % width, x1 = x0 + rng() % (width - x0);
            const std::uint32_t y0 = rng() % height, y1 = y0 + rng() % (height - y0);
            const std::uint8_t colour[3] = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
            for (std::uint32_t y = y0; y <= y1; ++y)
                for (std::uint32_t x = x0; x <= x1; ++x)
                    for (int c = 0; c < 3; ++c)
                        current.picture[54 + y * stride + 3 * x + c] = colour[c];
            break;
        }
        case 1: // single bytes
            for (int n = 0; n < 3; ++n)
                current.picture[54 + (rng() % height) * stride + rng() % (3 * width)] = std::uint8_t(rng());
            break;
        case 2: // the pointer moves
            // Any int16 values, negative ones included; the cursor is not clamped to the picture.
            current.cursor = {std::int16_t(rng()), std::int16_t(rng())};
            break;
        default: // nothing happens
            break;
        }
        // Pushes a copy, so later changes to current do not reach earlier snapshots.
        snapshots.push_back(current);
    }
    return snapshots;
}

} // namespace

TEST(RecordingFile, RecordingWithoutFramesHasItsTrailerRightAfterTheFirstDataMarker)
{
    TemporaryFolder dir;
    const std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F'};
    // No snapshots are added, so no chunk stands between the first DataMarker and the trailer.
    const Recording recording = recordSnapshots((dir / "empty.exe"), {}, wav);
    const auto& file = recording.file;
    const std::vector<std::uint8_t> audio = compressBytes(wav);
    // Expected size: player image and first DataMarker, the trailer, 20 bytes that begin with a
    // second DataMarker, the compressed WAV, 12 bytes starting with the audio end marker, and the
    // tail.
    ASSERT_EQ(file.size(), kDataStart + kTrailerSize + 20 + audio.size() + 12 + kRecordingTailSize);
    // recordSnapshots fills the player image with 0x90, so it must come through unchanged.
    EXPECT_EQ(std::vector(file.begin(), file.begin() + kPlayerImageSize), std::vector<std::uint8_t>(kPlayerImageSize, 0x90));
    EXPECT_TRUE(std::equal(kDataMarker.begin(), kDataMarker.end(), file.begin() + kPlayerImageSize));
    // The trailer's first four little-endian bytes read 0 here, and its BMP header follows them at
    // offset 4.
    EXPECT_EQ(readLe32(file.data() + kDataStart), 0u);
    // Stopped before its first snapshot, it still carries a whole header of the screen's size.
    const std::span<const std::uint8_t> header(file.data() + kDataStart + 4, kBmpHeaderSize);
    EXPECT_EQ(header[0], 'B');
    // recordSnapshots passes 640×480 to makeTrailer, which sets the size even without any picture.
    EXPECT_EQ(bmpWidth16(header), 640);
    EXPECT_EQ(bmpHeight16(header), 480);
    EXPECT_TRUE(std::equal(kDataMarker.begin(), kDataMarker.end(), file.begin() + kDataStart + kTrailerSize));
    const std::size_t tailStart = file.size() - kRecordingTailSize;
    // kAudioEndMarker stands exactly 12 bytes before the tail.
    EXPECT_TRUE(std::equal(kAudioEndMarker.begin(), kAudioEndMarker.end(), file.begin() + tailStart - 12));

    const DecodedRecording decoded = decodeRecording(file);
    EXPECT_TRUE(decoded.frames.empty());
    EXPECT_EQ(decoded.wav, wav);
}

TEST(RecordingFile, IsWrittenExecutableAndReplacesAnEarlierFile)
{
    TemporaryFolder dir;
    const auto path = (dir / "again.exe");
    // A first recording with one frame, then an empty one written to the same path.
    recordSnapshots(path, {{makeBmpImage(8, 8), {1, 2}}}, {});
    const Recording second = recordSnapshots(path, {}, {});
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    // The size matches the second recording alone, so the first file was replaced, not appended to
    // or left longer.
    EXPECT_EQ(std::uintmax_t(st.st_size), second.file.size());
}

TEST(RecordingFile, EveryChunkDecompressesToWholeFrames)
{
    TemporaryFolder dir;
    // Fixed seed: the same snapshots and the same chunk cuts on every run.
    std::mt19937 rng(11);
    // A small FrameBuffer forces many flushes, some in the middle of a frame.
    const auto snapshots = randomSnapshots(rng, 7, 6, 60);
    // One frame patching all 6 rows of a 7-wide picture: 21 pixel bytes a row plus per-row and
    // per-frame overhead; the capacity passed is 40 bytes above it.
    const std::size_t oneFullFrame = 10 + 6 * (6 + 21);
    const Recording recording = recordSnapshots((dir / "chunks.exe"), snapshots, {}, oneFullFrame + 40);
    const RecordingLayout layout = readRecordingLayout(recording.file);
    ASSERT_GT(layout.chunks.size(), 5u);
    std::size_t frames = 0;
    for (const auto& chunk : layout.chunks) {
        // Each chunk is decompressed on its own, bounded by kFrameBufferCapacity.
        const auto bytes = decompressBlock(chunk, kFrameBufferCapacity);
        ASSERT_FALSE(bytes.empty());
        std::size_t at = 0;
        while (at < bytes.size()) { // walk the frames: each ends exactly where the next begins
            // Each step checks the remaining length first, so a header cut by a chunk's end fails
            // the test instead of reading past the buffer.
            ASSERT_LE(at + kFrameHeaderSize, bytes.size());
            const FrameHeader header = readFrameHeader(bytes.data() + at);
            at += kFrameHeaderSize;
            for (int p = 0; p < header.rowPatchCount; ++p) {
                ASSERT_LE(at + kRowPatchHeaderSize, bytes.size());
                at += kRowPatchHeaderSize + std::size_t(readRowPatchHeader(bytes.data() + at).length);
            }
            ++frames;
        }
        // The last frame ends exactly at the chunk's end: flushes made in mid frame must still cut
        // at frame boundaries.
        EXPECT_EQ(at, bytes.size());
    }
    // Every frame the encoder reported written appears in exactly one chunk, and NoFrame passes
    // add none.
    EXPECT_EQ(frames, recording.expectedFrames.size());
}

TEST(RecordingFile, RandomRecordingsSurviveTheRoundTrip)
{
    TemporaryFolder dir;
    std::mt19937 rng(2024);
    // Twelve rounds with widths 1 to 23 and heights 1 to 17, so rows with 0, 1, 2 and 3 fill bytes
    // all occur.
    for (int round = 0; round < 12; ++round) {
        const std::uint32_t width = 1 + rng() % 23, height = 1 + rng() % 17;
        SCOPED_TRACE(testing::Message() << width << "x" << height << " round " << round);
        const auto snapshots = randomSnapshots(rng, width, height, 40);
        // A bound on one frame that patches every row, with 10 bytes to spare.
        const std::size_t fullFrame = 10 + height * (6 + 3 * width) + 10;
        // Every third round uses the full capacity; the others sit up to 299 bytes above one full
        // frame, forcing frequent flushes.
        const std::size_t capacity = round % 3 == 0 ? kFrameBufferCapacity : fullFrame + rng() % 300;
        // Random bytes of length 0 to 4999 go in as the sound and must come back byte for byte.
        const auto wav = randomBytes(rng, rng() % 5000);
        const Recording recording = recordSnapshots((dir / "round.exe"), snapshots, wav, capacity);
        const DecodedRecording decoded = decodeRecording(recording.file);
        expectFramesMatch(decoded, recording);
        EXPECT_EQ(decoded.wav, wav);
        // With snapshots present, the trailer takes its size from the last picture rather than
        // from the 640×480 passed for empty recordings.
        EXPECT_EQ(bmpWidth16(decoded.trailer.header), width);
        EXPECT_EQ(bmpHeight16(decoded.trailer.header), height);
    }
}

TEST(RecordingFile, MarkerBytesInsideCompressedDataAreNotTakenForMarkers)
{
    // Random bytes do not compress, so markers placed in them stand unchanged in the file.
    TemporaryFolder dir;
    std::mt19937 rng(5);
    const std::uint32_t width = 40, height = 3;
    std::vector<Snapshot> snapshots;
    for (int i = 0; i < 4; ++i) {
        BmpImage picture = makeBmpImage(width, height);
        // 117 noise bytes a row, shifted right by i so each snapshot differs; the 120-byte rows
        // leave the remaining bytes zero.
        const auto noise = randomBytes(rng, 3 * width - 3);
        for (std::uint32_t row = 0; row < height; ++row)
            std::copy(noise.begin(), noise.end(), picture.begin() + 54 + row * bmpRowStride(width) + i);
        // A separator at byte 60 inside the first row, a DataMarker in the second row and an audio
        // end marker in the third, all written over the noise.
        std::copy(kChunkSeparator.begin(), kChunkSeparator.end(), picture.begin() + 60);
        std::copy(kDataMarker.begin(), kDataMarker.end(), picture.begin() + 54 + bmpRowStride(width) + 9);
        std::copy(kAudioEndMarker.begin(), kAudioEndMarker.end(), picture.begin() + 54 + 2 * bmpRowStride(width) + 30);
        snapshots.push_back({picture, {std::int16_t(i), 0}});
    }
    // The sound gets each marker kind too, at offsets 100, 400 and 2980.
    auto wav = randomBytes(rng, 3000);
    std::copy(kDataMarker.begin(), kDataMarker.end(), wav.begin() + 100);
    std::copy(kChunkSeparator.begin(), kChunkSeparator.end(), wav.begin() + 400);
    std::copy(kAudioEndMarker.begin(), kAudioEndMarker.end(), wav.begin() + 2980);

    // Capacity about one frame patching all three 120-byte rows (126 bytes each with the per-row
    // share), so chunks hold few frames.
    const Recording recording = recordSnapshots((dir / "markers.exe"), snapshots, wav, 10 + 3 * 126 + 10);
    const RecordingLayout layout = readRecordingLayout(recording.file);
    const auto separators = occurrences(recording.file, asBytes(kChunkSeparator)).size();
    // More separators in the file than chunks shows that some lie inside compressed data;
    // otherwise the decoder would never meet the confusion.
    ASSERT_GT(separators, layout.chunks.size()) << "the chunk data should hold separators of its own";
    // The layout's own two DataMarkers plus at least one from the data.
    ASSERT_GT(occurrences(recording.file, kDataMarker).size(), 2u);
    ASSERT_GT(occurrences(recording.file, asBytes(kAudioEndMarker)).size(), 1u);

    const DecodedRecording decoded = decodeRecording(recording.file);
    expectFramesMatch(decoded, recording);
    EXPECT_EQ(decoded.wav, wav);
}

TEST(RecordingFile, TruncatedOrDamagedFilesGiveAnErrorNotACrash)
{
    TemporaryFolder dir;
    std::mt19937 rng(99);
    const Recording recording = recordSnapshots((dir / "good.exe"), randomSnapshots(rng, 9, 5, 30),
                                                randomBytes(rng, 200), 10 + 5 * 33 + 60);
    const auto& good = recording.file;
    const RecordingLayout layout = readRecordingLayout(good);
    // At least three chunks, so chunks[1] exists and is not the last one.
    ASSERT_GT(layout.chunks.size(), 2u);

    // Cuts: empty, inside the player image, at and just after the first DataMarker, inside the
    // second chunk, 30 bytes before the sound, inside the sound, and one byte short of the end.
    const std::size_t cuts[] = {0, 100, kPlayerImageSize, kDataStart, kDataStart + 5,
                                std::size_t(layout.chunks[1].data() - good.data()) + 3,
                                std::size_t(layout.compressedAudio.data() - good.data()) - 30,
                                std::size_t(layout.compressedAudio.data() - good.data()) + 2, good.size() - 1};
    for (const std::size_t cut : cuts)
        EXPECT_THROW(decodeRecording(std::span(good).first(cut)), RecordingFormatError) << cut;

    // Every single damaged byte from the first DataMarker to the audio is caught or harmless.
    const std::size_t end = std::size_t(layout.compressedAudio.data() - good.data()) + layout.compressedAudio.size();
    std::size_t caught = 0;
    for (std::size_t at = kPlayerImageSize; at < end; ++at) {
        std::vector<std::uint8_t> bad = good;
        // XOR with a value from 1 to 255 always changes the byte.
        bad[at] ^= std::uint8_t(1 + rng() % 255);
        // Only RecordingFormatError is caught: any other exception or a crash fails the test.
        try {
            decodeRecording(bad);
        } catch (const RecordingFormatError&) {
            ++caught;
        }
    }
    // The trailer's values cannot be checked, nor a few bits that the compressed form ignores.
    EXPECT_GE(caught, end - kPlayerImageSize - kTrailerSize - 8);
}

TEST(RecordingFile, FrameDecoderRefusesPatchesOutsideThePicture)
{
    // Chunks written by hand: a patch that would run past the picture, one before the pixels.
    for (const RowPatchHeader patch : {RowPatchHeader{55 + 4 * 2 - 2, 4}, RowPatchHeader{54, 1}, RowPatchHeader{55, 0}}) {
        // One frame header, one patch header and 4 zero bytes of patch data, compressed as a
        // single chunk.
        std::vector<std::uint8_t> frame(kFrameHeaderSize + kRowPatchHeaderSize + 4, 0);
        writeFrameHeader(frame.data(), {{}, 5, 1});
        writeRowPatchHeader(frame.data() + kFrameHeaderSize, patch);
        const auto chunk = compressBytes(frame);
        // A layout built by hand, so the decoder is reached without a writer or a reader.
        RecordingLayout layout;
        layout.chunks = {chunk};
        writeBmpHeader(layout.trailer.header.data(), 2, 1); // 8 bytes of pixels
        FrameDecoder decoder(layout);
        // The first next() must throw rather than write outside the 8 bytes.
        EXPECT_THROW(decoder.next(), RecordingFormatError) << patch.start << "+" << patch.length;
    }
}

namespace {

// A zstd frame that declares `size` bytes of content and holds none.
std::vector<std::uint8_t> emptyBlockDeclaring(std::uint64_t size)
{
    std::vector<std::uint8_t> block = {0x28, 0xB5, 0x2F, 0xFD, 0xE0}; // magic; one segment, 8-byte size
    // Content size in little-endian order, lowest byte first.
    for (int i = 0; i < 8; ++i)
        block.push_back(std::uint8_t(size >> (8 * i)));
    block.insert(block.end(), {0x01, 0x00, 0x00}); // the last block: raw, empty
    return block;
}

// Runs the decoder in a child whose address space is held under 1 GB: 0 when it refuses the
// file with RecordingFormatError, 1 on any other exception, 2 when it accepts the file.
int decodeWithLittleMemory(std::span<const std::uint8_t> file)
{
    // The child decodes under the limit while the parent only waits, so running out of memory
    // cannot take down the test runner.
    const pid_t child = ::fork();
    if (child == 0) {
#ifndef __SANITIZE_ADDRESS__ // its shadow memory needs the address space
        // A 1 GB address-space limit makes a size of several gigabytes read from the file fail to
        // allocate in the child.
        const rlimit limit{1'000'000'000, 1'000'000'000};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        try {
            // _exit skips atexit handlers and stdio flushing, so the child does not run the test
            // framework's teardown.
            decodeRecording(file);
            ::_exit(2);
        } catch (const RecordingFormatError&) {
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal gives 128 plus the signal number, never 0, 1 or 2, so a crash
    // cannot pass for a refusal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(RecordingFile, DecoderTakesNoSizeTheFileCannotBack)
{
    TemporaryFolder dir;
    std::mt19937 rng(7);
    const Recording recording = recordSnapshots(dir / "good.exe", randomSnapshots(rng, 9, 5, 10), randomBytes(rng, 300));
    const std::vector<std::uint8_t>& good = recording.file;
    const RecordingLayout layout = readRecordingLayout(good);
    const std::size_t audio = std::size_t(layout.compressedAudio.data() - good.data());
    // The trailer lies one DataMarker and one trailer's length before the compressed sound.
    const std::size_t trailer = audio - kDataMarker.size() - kTrailerSize;
    const std::size_t firstChunk = std::size_t(layout.chunks[0].data() - good.data());
    // The untouched file must be accepted under the limit, or the refusals below would prove
    // nothing.
    ASSERT_EQ(decodeWithLittleMemory(good), 2);

    const auto withSize = [&](std::uint16_t width, std::uint16_t height) {
        std::vector<std::uint8_t> file = good;
        // Width at byte 18 and height at byte 22 of the BMP header, which begins 4 bytes into the
        // trailer.
        writeLe16(&file[trailer + 4 + 18], width);
        writeLe16(&file[trailer + 4 + 22], height);
        return file;
    };
    // Copies the file with the length bytes at offset at replaced by bytes, which may be longer or
    // shorter.
    const auto replacing = [&](std::size_t at, std::size_t length, const std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t> file(good.begin(), good.begin() + std::ptrdiff_t(at));
        file.insert(file.end(), bytes.begin(), bytes.end());
        file.insert(file.end(), good.begin() + std::ptrdiff_t(at + length), good.end());
        return file;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int result;
    };
    // Rows of 10922 pixels take 32766 bytes and are accepted; 10923 pixels take 32769 and are
    // refused; 32767 rows pass the count but not when multiplied by 10922. Each forged sound or
    // chunk declares a size it does not back and must be refused.
    const Case cases[] = {
        {"pictures of 65535 x 65535", withSize(0xFFFF, 0xFFFF), 0},
        {"rows longer than a RowPatch can be", withSize(10923, 5), 0},
        {"more rows than a frame can count", withSize(9, 32768), 0},
        {"the widest rows the records hold", withSize(10922, 5), 2},
        {"more pixels than a picture may have", withSize(10922, 32767), 0},
        {"sound declaring 4 GB", replacing(audio, layout.compressedAudio.size(), emptyBlockDeclaring(0xFFFFFFFF)), 0},
        {"sound declaring more than a WAV holds", replacing(audio, layout.compressedAudio.size(), emptyBlockDeclaring(1ull << 40)), 0},
        {"empty sound part", replacing(audio, layout.compressedAudio.size(), {}), 0},
        {"chunk declaring a full FrameBuffer", replacing(firstChunk, layout.chunks[0].size(), emptyBlockDeclaring(kFrameBufferCapacity)), 0},
        {"chunk declaring more than a FrameBuffer", replacing(firstChunk, layout.chunks[0].size(), emptyBlockDeclaring(1ull << 33)), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeWithLittleMemory(c.file), c.result) << c.name;
}

TEST(RecordingFile, SoundIsReadAsFarAsThePicturesPlayAndNoFurther)
{
    // 8-bit mono at 8000 Hz: 8000 bytes a second. Pictures of 10 s play their sound to 15 s.
    const auto wav = [](std::uint32_t samples) {
        const auto header = makeWavHeader(1, 8000, 8, samples);
        std::vector<std::uint8_t> file(header.begin(), header.end());
        std::uint32_t noise = 1;
        for (std::uint32_t i = 0; i < samples; ++i)
            file.push_back(std::uint8_t((noise = noise * 1103515245 + 12345) >> 16));
        return file;
    };
    // The header plus 15 s at 8000 bytes a second, that is 120,000 sample bytes.
    const std::size_t played = kWavHeaderSize + 15 * 8000;
    const std::vector<std::uint8_t> minute = wav(60 * 8000);
    // The header declares 0xFFFF0000 samples, nearly 4 GB of 8-bit sound.
    const auto claimHeader = makeWavHeader(1, 8000, 8, 0xFFFF0000);
    const std::vector<std::uint8_t> claim(claimHeader.begin(), claimHeader.end());
    // Not a WAV file: the richest sound a recording has, 192,000 bytes a second, after a head of 4 KB.
    const std::size_t unknownPlayed = 4096 + 15 * 192'000;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        std::vector<std::uint8_t> expected;
    };
    // Expected: a short WAV comes back whole; a minute is cut to played; the claimed 4 GB is cut
    // to played bytes of header and 0x80; with no header, unknownPlayed bytes of 9.
    const Case cases[] = {
        {"shorter than the pictures", compressBytes(wav(3 * 8000)), wav(3 * 8000)},
        {"a minute", compressBytes(minute), {minute.begin(), minute.begin() + played}},
        {"4 GB of silence in 131 KB", vornakel::testkit::rleFrame(claim, 0xFFFF0000, 0x80),
         [&] { auto w = claim; w.resize(played, 0x80); return w; }()},
        {"no WAV header", vornakel::testkit::rleFrame({}, 1ull << 30, 9), std::vector<std::uint8_t>(unknownPlayed, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLayout layout;
        // 10,000 ms of pictures, which per these cases allow 15 s of sound.
        layout.trailer.lastElapsedMs = 10'000;
        layout.compressedAudio = c.block;
        // Stops at the first miss: an unbounded reader would go on to take gigabytes.
        ASSERT_EQ(decompressAudio(layout), c.expected);
    }
    // What lies behind is not even read: damage there changes nothing.
    std::vector<std::uint8_t> damaged = compressBytes(minute);
    // Damage at 90% of the compressed minute, past the first quarter that 15 of 60 seconds needs.
    damaged[damaged.size() * 9 / 10] ^= 0x40;
    RecordingLayout layout;
    layout.trailer.lastElapsedMs = 10'000;
    layout.compressedAudio = damaged;
    EXPECT_EQ(decompressAudio(layout), std::vector<std::uint8_t>(minute.begin(), minute.begin() + played));
}
