/*
 * Tests WavFileWriter, which streams a recording to disk. open writes a complete header claiming
 * zero samples, append adds sample bytes straight to the file, and finish writes the true sizes
 * into the header. After a failed write the writer refuses further appends, but finish still
 * leaves a valid file of what came before. completeWavFile repairs a file abandoned without
 * finish. samplesOf accepts only a file whose RIFF and data sizes match its length, so each check
 * also proves that the header was completed.
 */
#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"
#include "platform/core/WavFile.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vornakel;
namespace fs = std::filesystem;

namespace {

// Only the folder is created. path names a file inside it for the test to make, and the destructor
// removes both.
struct ScratchFile {
    fs::path folder;
    std::string path;
    ScratchFile()
    {
        char pattern[] = "/tmp/wav-test-XXXXXX";
        folder = ::mkdtemp(pattern);
        path = (folder / "temp.wav").string();
    }
    ~ScratchFile() { fs::remove_all(folder); }
};

std::vector<std::uint8_t> ramp(std::size_t count, std::uint8_t first)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(first + i);
    return bytes;
}

// The samples of a WAV file whose header agrees with its length; empty otherwise.
std::vector<std::uint8_t> samplesOf(const std::vector<std::uint8_t>& wav)
{
    // Offset 4 must hold the length minus 8, and offset 40 the number of sample bytes after the
    // header.
    if (wav.size() < kWavHeaderSize || readLe32(wav.data() + 4) != wav.size() - 8
        || readLe32(wav.data() + 40) != wav.size() - kWavHeaderSize)
        return {};
    return {wav.begin() + kWavHeaderSize, wav.end()};
}

} // namespace

TEST(WavFileWriter, StreamsSamplesToDiskAndCompletesTheHeaderAtTheEnd)
{
    ScratchFile scratch;
    WavFileWriter writer;
    ASSERT_TRUE(writer.open(scratch.path, 2, 22050, 16));
    // A valid WAV without samples from the start; the samples are on disk as they come.
    const auto header = makeWavHeader(2, 22050, 16, 0);
    // Right after open, the file is exactly a header for zero samples.
    EXPECT_EQ(readWholeFile(scratch.path), std::vector<std::uint8_t>(header.begin(), header.end()));
    ASSERT_TRUE(writer.append(ramp(400, 0)));
    // The second ramp starts at 144 because 400 mod 256 is 144, so the two blocks together equal
    // ramp(800, 0).
    ASSERT_TRUE(writer.append(ramp(400, 144)));
    // The file grows before finish, so append writes through to the file.
    EXPECT_EQ(fs::file_size(scratch.path), kWavHeaderSize + 800);
    EXPECT_TRUE(writer.ok());
    ASSERT_TRUE(writer.finish());

    const auto wav = readWholeFile(scratch.path);
    EXPECT_EQ(samplesOf(wav), ramp(800, 0));
    EXPECT_EQ(readLe16(wav.data() + 22), 2);
    EXPECT_EQ(readLe32(wav.data() + 24), 22050u);
    // A 16-bit stereo frame is 4 bytes, so the byte rate is 22050 × 4.
    EXPECT_EQ(readLe32(wav.data() + 28), 22050u * 4);
    EXPECT_EQ(readLe16(wav.data() + 34), 16);
    // Masked to the permission bits, the file must be exactly 0600.
    EXPECT_EQ(fs::status(scratch.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WavFileWriter, AFailedWriteKeepsTheSamplesBeforeItInAValidFile)
{
    ScratchFile scratch;
    WavFileWriter writer;
    ASSERT_TRUE(writer.open(scratch.path, 1, 8000, 8));
    ASSERT_TRUE(writer.append(ramp(600, 0)));
    // The file may grow to 1,000 bytes only (a full disk): the next block is torn.
    bool torn = true, later = true, finished = false;
    {
        // 600 sample bytes and the header are already on disk, so the second block of 600 cannot
        // fit under 1000 bytes and its append fails part-way.
        const testkit::FileSizeLimit limit(1000);
        torn = writer.append(ramp(600, 88));
        // Even 10 bytes are refused once a write has failed.
        later = writer.append(ramp(10, 0));
        finished = writer.finish();
    }

    EXPECT_FALSE(torn);
    EXPECT_FALSE(later);
    EXPECT_TRUE(finished);
    // finish succeeds and the header agrees with the length, so none of the torn block's bytes
    // remain among the samples.
    EXPECT_EQ(samplesOf(readWholeFile(scratch.path)), ramp(600, 0));
}

TEST(WavFileWriter, AFileThatCannotBeMadeIsReported)
{
    ScratchFile scratch;
    fs::create_directory(scratch.path);                   // a folder in its place
    fs::create_symlink(scratch.folder / "elsewhere", scratch.folder / "link.wav"); // never followed
    // The paths are a folder in the way, a dangling link, and /dev/full, where every write fails
    // for lack of space. open must fail for all three, and so must append and finish after it.
    for (const std::string& path : {scratch.path, (scratch.folder / "link.wav").string(), std::string("/dev/full")}) {
        SCOPED_TRACE(path);
        WavFileWriter writer;
        EXPECT_FALSE(writer.open(path, 1, 8000, 8));
        EXPECT_FALSE(writer.append(ramp(10, 0)));
        EXPECT_FALSE(writer.finish());
    }
    // The link's target was never created, so open did not follow the link.
    EXPECT_FALSE(fs::exists(scratch.folder / "elsewhere"));
}

TEST(WavFileWriter, AFileLeftUnfinishedIsCompletedWithItsWholeSampleFrames)
{
    ScratchFile scratch;
    {
        // The program ends without finish(), in the middle of a 16-bit stereo frame.
        WavFileWriter writer;
        ASSERT_TRUE(writer.open(scratch.path, 2, 8000, 16));
        // 32000 bytes are 8000 four-byte frames, one second at 8000 Hz, which completeWavFile
        // reports as 1000 ms. The 3 bytes after them are less than a frame and are dropped.
        ASSERT_TRUE(writer.append(ramp(8000 * 4, 0)));
        ASSERT_TRUE(writer.append(ramp(3, 9)));
    }
    EXPECT_EQ(completeWavFile(scratch.path), 1000);
    EXPECT_EQ(samplesOf(readWholeFile(scratch.path)), ramp(8000 * 4, 0));
    // Completing it again changes nothing.
    EXPECT_EQ(completeWavFile(scratch.path), 1000);
    EXPECT_EQ(samplesOf(readWholeFile(scratch.path)), ramp(8000 * 4, 0));

    // Files the recorder did not start are left alone.
    const std::vector<std::vector<std::uint8_t>> others = {{}, ramp(100, 0), makeWavFile(1, 1, 8, ramp(10, 0))};
    for (const auto& other : others) {
        ASSERT_TRUE(writeWholeFile(scratch.path, other));
        EXPECT_FALSE(completeWavFile(scratch.path).has_value());
        EXPECT_EQ(readWholeFile(scratch.path), other);
    }
    // A missing file also gives no value.
    EXPECT_FALSE(completeWavFile(scratch.path + ".missing").has_value());
}
