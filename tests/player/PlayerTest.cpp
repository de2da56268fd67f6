// The player inside a RecordingFile, run under a private X server without a sound server.
#include "platform/core/BmpImage.h"
#include "player/PlayerImage.h"
#include "recording/format/Compression.h"
#include "recording/format/FrameEncoder.h"
#include "recording/format/RecordingFileReader.h"
#include "recording/format/RecordingFileWriter.h"
#include "resources/RecordingTail.h"
#include "tests/support/RleFrame.h"
#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <future>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace vornakel;
using namespace vornakel::recording;
using namespace std::chrono_literals;
using vornakel::testing::RgbPicture;
using vornakel::testkit::rleFrame;
using vornakel::testing::XSession;

namespace {

// The size of every recorded picture. On a screen large enough, the tests expect the player's
// window at exactly this size.
constexpr std::uint32_t kWidth = 64, kHeight = 48;
// The size of the pointer arrow's box; shows() skips this box when comparing pixels.
constexpr int kArrowWidth = 11, kArrowHeight = 17;

using Rgb = std::array<std::uint8_t, 3>;

// A picture of four coloured quarters, given top-left, top-right, bottom-left, bottom-right.
BmpImage quarters(Rgb tl, Rgb tr, Rgb bl, Rgb br)
{
    BmpImage picture = makeBmpImage(kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // The quarters split at x = 32 and y = 24. For example, (31, 23) is top-left and (32,
            // 24) is bottom-right.
            const Rgb& c = y < kHeight / 2 ? (x < kWidth / 2 ? tl : tr) : (x < kWidth / 2 ? bl : br);
            // BMP rows are stored bottom-up after the 54-byte header, each padded to bmpRowStride.
            // Screen row y is therefore file row kHeight - 1 - y, so y = 0 is the last row stored.
            std::uint8_t* p = picture.data() + 54 + (kHeight - 1 - y) * bmpRowStride(kWidth) + 3 * x;
            p[0] = c[2]; // blue first
            p[1] = c[1];
            p[2] = c[0];
        }
    return picture;
}

// One frame of a recording: the whole picture, the pointer position and the milliseconds since
// recording began.
struct Step {
    BmpImage picture;
    CursorPosition cursor;
    std::int32_t elapsedMs;
};

// A WAV file of a quiet 8-bit mono tone, `ms` long at 8000 samples a second; its header may claim
// another rate.
std::vector<std::uint8_t> toneWav(std::int64_t ms, std::uint32_t rate = 8000)
{
    // Always 8 one-byte samples per millisecond, whatever rate the header claims. For example,
    // 5000 ms gives 40000 data bytes after the 44-byte header.
    const std::size_t samples = std::size_t(ms) * 8;
    std::vector<std::uint8_t> wav(44 + samples);
    // The four dots are placeholders; the RIFF size written next overwrites them.
    std::memcpy(wav.data(), "RIFF....WAVEfmt ", 16);
    // Standard RIFF/WAVE layout: the RIFF size (file length minus 8), then a 16-byte fmt chunk
    // with PCM format 1, one channel, sample rate and byte rate both equal to rate (one byte per
    // sample), block align 1, 8 bits, and finally the data chunk size.
    writeLe32(wav.data() + 4, std::uint32_t(wav.size() - 8));
    writeLe32(wav.data() + 16, 16);
    writeLe16(wav.data() + 20, 1);
    writeLe16(wav.data() + 22, 1);
    writeLe32(wav.data() + 24, rate);
    writeLe32(wav.data() + 28, rate);
    writeLe16(wav.data() + 32, 1);
    writeLe16(wav.data() + 34, 8);
    std::memcpy(wav.data() + 36, "data", 4);
    writeLe32(wav.data() + 40, std::uint32_t(samples));
    for (std::size_t i = 0; i < samples; ++i)
        wav[44 + i] = std::uint8_t(128 + ((i / 10) % 2 ? 20 : -20));
    return wav;
}

// A RecordingFile written by the real encoder and writer, with the real PlayerImage. Its sound
// lasts as long as its frames unless given; given empty, the writer leaves it out.
void writeRecording(const std::filesystem::path& path, const std::vector<Step>& steps,
                    std::optional<std::vector<std::uint8_t>> wav = std::nullopt)
{
    RecordingFileWriter writer;
    // The recording begins with the player program, which is why the tests start the recording
    // file itself as a program.
    ASSERT_TRUE(writer.open(path.string(), playerImage()));
    FrameBuffer buffer;
    std::int32_t now = 0;
    // The encoder flushes through the writer and reads its clock from now, which the loop sets to
    // each step's time before encoding that step.
    FrameEncoder encoder(buffer, [&](FrameBuffer& b) { writer.flush(b); }, [&] { return now; });
    // The first snapshot is compared against an all-zero BMP of the right size.
    BmpImage previous(bmpFileSize(kWidth, kHeight), 0);
    for (const Step& step : steps) {
        now = step.elapsedMs;
        // Each step must yield a written frame. The steps in these tests always change the picture
        // or the pointer.
        ASSERT_EQ(encoder.addSnapshot(previous, step.picture, step.cursor), EncodeResult::FrameWritten);
        previous = step.picture;
    }
    if (!wav)
        wav = toneWav(std::max<std::int64_t>(1000, steps.empty() ? 0 : steps.back().elapsedMs));
    const Trailer trailer = makeTrailer(encoder.lastElapsedMs(), previous, kWidth, kHeight);
    // The recorder's WAV file; without one the writer leaves the sound out.
    std::string wavPath;
    // An empty wav leaves wavPath empty, and the writer takes that as no sound.
    if (!wav->empty()) {
        wavPath = path.string() + ".wav";
        std::ofstream(wavPath, std::ios::binary).write(reinterpret_cast<const char*>(wav->data()), std::streamsize(wav->size()));
    }
    // An ASSERT in this helper returns only from the helper. The failure is still recorded, and it
    // fails the test.
    ASSERT_TRUE(writer.finish(buffer, trailer.header, wavPath, recordingTail()).playable);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // owner_all makes the file executable, since the tests start recordings as programs.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Bytes as xprop shows them in format 8x: "0x3f, 0x20".
std::string hexBytes(const std::string& bytes)
{
    std::string out;
    for (const unsigned char c : bytes) {
        char hex[8];
        // Lower-case hex without zero padding, so byte 10 becomes 0xa.
        std::snprintf(hex, sizeof hex, "0x%x", c);
        out += (out.empty() ? "" : ", ") + std::string(hex);
    }
    return out;
}

// The colour at (x, y), red first.
Rgb colourAt(const RgbPicture& picture, int x, int y)
{
    const std::uint8_t* p = picture.pixel(x, y);
    return {p[0], p[1], p[2]};
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh session built from sessionOptions, which the subclasses below
        // override.
        session_ = std::make_unique<XSession>(sessionOptions());
        dir_ = session_->directory();
    }

    // A small screen makes the screen grabs quick.
    virtual XSession::Options sessionOptions() const { return {.withWindowManager = false, .screen = "320x240x24"}; }

    // Each start gets a log of its own.
    void startPlayer(const std::filesystem::path& recording)
    {
        // Removing the log first means text from an earlier run cannot satisfy this run's log
        // checks.
        std::filesystem::remove(session_->programLogFile());
        session_->startProgramFile(recording.string());
    }

    // Place and size of the player's window, once it is mapped.
    std::optional<XSession::Geometry> findWindow(const std::string& title)
    {
        // waitForWindow returns 0 when no window with that title was mapped within 15 s.
        const unsigned long window = session_->waitForWindow(title, 15s);
        if (window == 0)
            return std::nullopt;
        return session_->windowGeometry(window);
    }

    std::optional<RgbPicture> grab(const XSession::Geometry& g)
    {
        const auto screen = session_->grabScreen();
        // A window lying partly off the screen gives no picture instead of a cropped one, so
        // polling callers simply try again.
        if (!screen || g.x < 0 || g.y < 0 || g.x + g.width > screen->width || g.y + g.height > screen->height)
            return std::nullopt;
        return screen->crop(g.x, g.y, g.width, g.height);
    }

    // The window shows the picture, scaled to the window, with the pointer drawn at its position:
    // outside the arrow's box every pixel is the picture's nearest one.
    static bool shows(const RgbPicture& screen, const BmpImage& picture, CursorPosition cursor)
    {
        // The pointer tip is scaled from recording to window coordinates by integer division. For
        // example, x = 40 in the 64-wide recording shown 48 wide gives a tip at 30.
        const int tipX = cursor.x * screen.width / int(kWidth), tipY = cursor.y * screen.height / int(kHeight);
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) {
                if (x >= tipX && x < tipX + kArrowWidth && y >= tipY && y < tipY + kArrowHeight)
                    continue;
                // The nearest source pixel, by the same integer scaling, so the player must scale
                // exactly this way. At width 48, x = 47 maps to source column 62.
                const std::size_t sx = std::size_t(x) * kWidth / std::size_t(screen.width);
                const std::size_t sy = std::size_t(y) * kHeight / std::size_t(screen.height);
                // Reads the source pixel from the bottom-up BMP; it is then swapped from
                // blue-first to red-first order to compare with the screen.
                const std::uint8_t* p = picture.data() + 54 + (kHeight - 1 - sy) * bmpRowStride(kWidth) + 3 * sx;
                if (colourAt(screen, x, y) != Rgb{p[2], p[1], p[0]})
                    return false;
            }
        // The arrow: a black tip and white inside.
        return colourAt(screen, tipX, tipY) == Rgb{0, 0, 0} && colourAt(screen, tipX + 1, tipY + 3) == Rgb{255, 255, 255};
    }

    // Polls every 20 ms, for up to 15 s, until this step's picture and pointer are on screen, and
    // returns false on timeout. A frame shown too briefly can therefore be missed.
    bool waitUntilShown(const XSession::Geometry& g, const Step& step)
    {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto screen = grab(g); screen && shows(*screen, step.picture, step.cursor))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Starts the recording from a shell script: the command, then the recording's path; the
    // command ends by running the recording in the script's place.
    void startPlayerWith(const std::string& command, const std::filesystem::path& recording)
    {
        const auto script = dir_ / "run.sh";
        // The recording path is shell-quoted because test file names hold spaces and non-ASCII
        // letters.
        std::ofstream(script) << "#!/bin/sh\n" << command << " " << vornakel::testing::shellQuote(recording) << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::filesystem::remove(session_->programLogFile());
        session_->startProgramFile(script.string());
    }

    // Escape in a window, reached by the pointer: without a window manager the focus follows it.
    void pressEscapeIn(const XSession::Geometry& g)
    {
        const std::string centre = std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y + g.height / 2);
        ASSERT_EQ(session_->xdotool("mousemove " + centre + " key Escape").exitCode, 0);
    }

    void expectEscapeEndsThePlayer(const XSession::Geometry& window)
    {
        pressEscapeIn(window);
        // The player has 10 s to exit after Escape, and its exit code must be 0.
        const auto status = session_->waitProgramStatus(10s);
        ASSERT_TRUE(status) << "Escape did not close the player";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << playerLog();
    }

    std::string playerLog() const
    {
        std::ifstream in(session_->programLogFile());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<XSession> session_;
    std::filesystem::path dir_;
};

const Rgb kRed{255, 0, 0}, kGreen{0, 200, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kGrey{90, 90, 90};

// A recording 5 s long: frames at 0.3 s, 1 s and 5 s (the pointer alone moves), for a sound of 5 s.
std::vector<Step> fiveSecondSteps()
{
    return {
        {quarters(kRed, kBlue, kGreen, kWhite), {40, 4}, 300},
        {quarters(kGrey, kGrey, kRed, kBlue), {6, 26}, 1000},
        {quarters(kGrey, kGrey, kRed, kBlue), {20, 20}, 5000},
    };
}

} // namespace

TEST_F(PlayerTest, ShowsTheFramesAtTheirTimesAndEndsByItself)
{
    const std::vector<Step> steps = {
        {quarters(kRed, kBlue, kGreen, kWhite), {40, 4}, 300},
        {quarters(kGrey, kGrey, kRed, kBlue), {6, 26}, 2800},
        {quarters(kGrey, kGrey, kRed, kBlue), {20, 20}, 10000}, // the pointer alone moves; the end
    };
    // CJK characters and an accented letter, so both window-title encodings get tested.
    const std::string name = "录象 é.exe";
    const auto path = dir_ / name;
    writeRecording(path, steps);
    startPlayer(path);

    // Found by the process id it carries, since its Latin-1 name differs from the file's.
    std::string id;
    ASSERT_TRUE(XSession::waitUntil([&] {
        // --pid matches _NET_WM_PID; the first output line is the window id, and the output stays
        // empty until the window is visible.
        id = session_->xdotool("search --onlyvisible --pid " + std::to_string(session_->programPid())).output;
        id = id.substr(0, id.find('\n'));
        return !id.empty();
    }, 15s)) << playerLog();
    const auto window = session_->windowGeometry(std::stoul(id));
    ASSERT_TRUE(window);
    // On the 320 x 240 screen, the window keeps the recording's size of 64 x 48.
    EXPECT_EQ(window->width, int(kWidth));
    EXPECT_EQ(window->height, int(kHeight));
    // What window managers and desktop tools read: UTF-8 in _NET_WM_NAME, Latin-1 in WM_NAME.
    // The names as bytes: xprop would convert them to the locale's charset.
    const std::string properties =
        session_->run("xprop -id " + id + " -f WM_NAME 8x ' $0+\\n' -f _NET_WM_NAME 8x ' $0+\\n' WM_CLASS _NET_WM_PID WM_NAME _NET_WM_NAME").output;
    EXPECT_NE(properties.find("WM_CLASS(STRING) = \"vornakel-player\", \"Vornakel\""), std::string::npos) << properties;
    EXPECT_NE(properties.find("_NET_WM_PID(CARDINAL) = " + std::to_string(session_->programPid())), std::string::npos)
        << properties;
    EXPECT_NE(properties.find("_NET_WM_NAME(UTF8_STRING) " + hexBytes(name) + "\n"), std::string::npos) << properties;
    // The two CJK characters have no Latin-1 form and are expected as question marks, while é
    // becomes the single byte 0xE9.
    EXPECT_NE(properties.find("WM_NAME(STRING) " + hexBytes("?? \xE9.exe") + "\n"), std::string::npos) << properties;

    // Only the first two frames are checked on screen; the third changes only the pointer, at 10
    // s, and marks the end.
    EXPECT_TRUE(waitUntilShown(*window, steps[0])) << "first frame not shown";
    EXPECT_TRUE(waitUntilShown(*window, steps[1])) << "second frame not shown";

    // 20 s covers the 10 s recording. The session has no sound server, so the player must say so
    // and still exit 0 by itself.
    const auto status = session_->waitProgramStatus(20s);
    ASSERT_TRUE(status) << "the player did not end by itself";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << playerLog();
    EXPECT_NE(playerLog().find("playing without sound: no sound server"), std::string::npos) << playerLog();
}

TEST_F(PlayerTest, EscapeClosesTheWindow)
{
    const std::vector<Step> steps = {
        {quarters(kBlue, kBlue, kBlue, kBlue), {2, 2}, 100},
        {quarters(kBlue, kBlue, kBlue, kBlue), {3, 3}, 600'000},
    };
    const auto path = dir_ / "long.exe";
    writeRecording(path, steps);
    startPlayer(path);
    const auto window = findWindow("long.exe");
    ASSERT_TRUE(window) << playerLog();
    ASSERT_TRUE(waitUntilShown(*window, steps[0]));
    expectEscapeEndsThePlayer(*window);
}

TEST_F(PlayerTest, RecordingThatCannotBePlayedSaysWhyInAWindowAndOnStderr)
{
    const std::vector<Step> steps = {{quarters(kRed, kGreen, kBlue, kWhite), {1, 1}, 100}};
    const auto good = dir_ / "good.exe";
    writeRecording(good, steps);
    const std::vector<std::uint8_t> bytes = readBytes(good);
    const RecordingLayout layout = readRecordingLayout(bytes);
    // The trailer lies just before the data marker that precedes the compressed sound. Its offset
    // is the sound's offset minus the marker size and kTrailerSize.
    const std::size_t trailer = std::size_t(layout.compressedAudio.data() - bytes.data()) - kDataMarker.size() - kTrailerSize;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::string command; // what runs the recording
        std::string reason;  // on stderr
    };
    // Each case damages a copy of the good file. ulimit -v caps the player's address space near 1
    // GB, so trusting the trailer's 65535 x 65535 size would fail; the size sits at offsets 18 and
    // 22 of the BMP header that follows the 4-byte time.
    const Case cases[] = {
        {"cut off", [](auto& b) { b.resize(b.size() - 1000); }, "exec", "cut off"},
        {"damaged chunk", [](auto& b) { b[kPlayerImageSize + kDataMarker.size() + 40] ^= 0x5A; }, "exec",
         "damaged compressed block"},
        // 12.9 GB of picture, were it believed; the limit leaves less than 1 GB.
        {"trailer size 0xFFFF", [&](auto& b) { writeLe16(&b[trailer + 4 + 18], 0xFFFF); writeLe16(&b[trailer + 4 + 22], 0xFFFF); },
         "ulimit -v 1000000; exec", "its pictures of 65535 x 65535 pixels are larger than a recording can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> damaged = bytes;
        c.damage(damaged);
        const auto path = dir_ / "damaged.exe";
        writeBytes(path, damaged);
        startPlayerWith(c.command, path);

        const auto window = findWindow("damaged.exe");
        ASSERT_TRUE(window) << playerLog();
        // The message: dark text on a light window.
        XSession::Geometry inside = *window;
        // Waits for light-on-dark text: more than 50 pixels with red below 64, and a white pixel
        // at (2, 2).
        ASSERT_TRUE(XSession::waitUntil([&] {
            const auto shot = grab(inside);
            if (!shot)
                return false;
            int dark = 0;
            for (std::size_t i = 0; i < shot->rgb.size(); i += 3)
                dark += shot->rgb[i] < 64;
            return dark > 50 && colourAt(*shot, 2, 2) == kWhite;
        }, 10s)) << "no message shown";
        // The player must still run 300 ms later, because the message waits for the user.
        EXPECT_FALSE(session_->waitProgramStatus(300ms)) << "the message must stay until it is closed";
        pressEscapeIn(*window);
        const auto status = session_->waitProgramStatus(10s);
        ASSERT_TRUE(status) << "Escape did not close the message";
        // Closing a refusal message must exit with code 1, unlike the 0 after a recording has
        // played.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << playerLog();
        EXPECT_NE(playerLog().find("damaged.exe: cannot play this recording: "), std::string::npos) << playerLog();
        EXPECT_NE(playerLog().find(c.reason), std::string::npos) << playerLog();
        // The oversized trailer has to be refused by its numbers, not by a failed allocation.
        EXPECT_EQ(playerLog().find("bad_alloc"), std::string::npos) << playerLog();
        // Playing must leave the file byte for byte as it was.
        EXPECT_EQ(readBytes(path), damaged) << "the player changed its file";
    }
}

TEST_F(PlayerTest, DamagedSoundOrTimesCostNeitherThePicturesNorDays)
{
    const std::vector<Step> steps = fiveSecondSteps();
    const auto normal = dir_ / "normal.exe";
    writeRecording(normal, steps, toneWav(5000));
    const std::vector<std::uint8_t> bytes = readBytes(normal);
    const RecordingLayout layout = readRecordingLayout(bytes);
    // audio is the offset of the compressed sound; the trailer offset is derived from it as in the
    // previous test.
    const std::size_t audio = std::size_t(layout.compressedAudio.data() - bytes.data());
    const std::size_t trailer = audio - kDataMarker.size() - kTrailerSize;

    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        const char* notice; // why the sound is left out; none when it is not
    };
    std::vector<Step> lateFrame = steps;
    // Adds a frame at the largest int32 time after the 5 s frames; the player must still end
    // within the time bound below.
    lateFrame.push_back({steps.back().picture, {30, 30}, INT32_MAX});
    // A null notice marks a case whose sound is intact; the only reason logged for playing
    // silently is then the missing sound server.
    const Case cases[] = {
        {"sound byte flipped", [&](const auto& p) { auto b = bytes; b[audio + layout.compressedAudio.size() / 2] ^= 0x10; writeBytes(p, b); },
         "the sound is damaged"},
        {"empty sound part", [&](const auto& p) { auto b = bytes; b.erase(b.begin() + std::ptrdiff_t(audio), b.begin() + std::ptrdiff_t(audio + layout.compressedAudio.size())); writeBytes(p, b); },
         "the recording holds no sound"},
        {"sound left out by the writer", [&](const auto& p) { writeRecording(p, steps, std::vector<std::uint8_t>{}); },
         "the recording holds no sound"},
        {"sound at 1 Hz", [&](const auto& p) { writeRecording(p, steps, toneWav(5000, 1)); },
         "the sound is not in a format this player knows"},
        {"trailer time 2^31-1", [&](const auto& p) { auto b = bytes; writeLe32(&b[trailer], INT32_MAX); writeBytes(p, b); },
         nullptr},
        {"frame time 2^31-1", [&](const auto& p) { writeRecording(p, lateFrame, toneWav(5000)); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir_ / "damaged.exe";
        c.write(path);
        const std::vector<std::uint8_t> before = readBytes(path);
        startPlayer(path);
        const auto window = findWindow("damaged.exe");
        ASSERT_TRUE(window) << playerLog();
        // Timing starts once the window is mapped, not when the process starts.
        const auto shown = std::chrono::steady_clock::now();
        // Its end is timed apart from the screen grabs, which may take long on a busy machine.
        auto ended = std::async(std::launch::async, [&] {
            const auto status = session_->waitProgramStatus(20s);
            return std::pair(status, std::chrono::steady_clock::now());
        });
        EXPECT_TRUE(waitUntilShown(*window, steps[1])) << "the pictures were not played";
        const auto [status, end] = ended.get();
        ASSERT_TRUE(status) << "still open";
        // The limit is 6 s: the 5 s recording plus one second, so a damaged sound or time value
        // cannot stretch playing.
        EXPECT_LE(end - shown, 6s) << "longer than the recording's 5 s and a second";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << playerLog();
        const std::string notice = c.notice ? std::string("damaged.exe: playing without sound: ") + c.notice
                                            : "playing without sound: no sound server";
        EXPECT_NE(playerLog().find(notice), std::string::npos) << playerLog();
        EXPECT_EQ(readBytes(path), before) << "the player changed its file";
    }
}

namespace {

// A RecordingFile put together part by part: chunks (compressed), the trailer, the sound part.
std::vector<std::uint8_t> assembleRecording(const std::vector<std::vector<std::uint8_t>>& chunks, const Trailer& trailer,
                                            const std::vector<std::uint8_t>& sound)
{
    // Writes, in order: player image, data marker, each chunk followed by kChunkSeparator, the
    // last frame time as 4 little-endian bytes, the trailer header, a second data marker, the
    // sound as given, kAudioEndMarker, and the recording tail.
    std::vector<std::uint8_t> file(playerImage().begin(), playerImage().end());
    file.insert(file.end(), kDataMarker.begin(), kDataMarker.end());
    for (const auto& chunk : chunks) {
        file.insert(file.end(), chunk.begin(), chunk.end());
        file.insert(file.end(), kChunkSeparator.begin(), kChunkSeparator.end());
    }
    std::uint8_t elapsed[4];
    writeLe32(elapsed, std::uint32_t(trailer.lastElapsedMs));
    file.insert(file.end(), elapsed, elapsed + 4);
    file.insert(file.end(), trailer.header.begin(), trailer.header.end());
    file.insert(file.end(), kDataMarker.begin(), kDataMarker.end());
    file.insert(file.end(), sound.begin(), sound.end());
    file.insert(file.end(), kAudioEndMarker.begin(), kAudioEndMarker.end());
    file.insert(file.end(), recordingTail().begin(), recordingTail().end());
    return file;
}

// One chunk of one frame: the pointer moved at `elapsedMs`.
std::vector<std::uint8_t> pointerChunk(std::int32_t elapsedMs)
{
    std::uint8_t frame[kFrameHeaderSize];
    // Only a frame header, kFrameHeaderSize bytes long with the pointer at (5, 5), is compressed
    // into the chunk.
    writeFrameHeader(frame, {{5, 5}, elapsedMs, 0});
    return compressBytes(frame);
}

} // namespace

TEST_F(PlayerTest, HostileFilesArePlayedOrRefusedWithinSecondsAndLittleMemory)
{
    // The WAV header of 8-bit mono at 8000 Hz claiming nearly 4 GB of samples.
    std::vector<std::uint8_t> wavHead = toneWav(0);
    // The data size makes the 44 header bytes plus the samples come to 0xFFFF short of 4 GiB. The
    // RIFF size is that data size plus 36, the header bytes after the first 8.
    const std::uint64_t soundFill = 0xFFFFFFFFull - 44 - 0xFFFF;
    writeLe32(wavHead.data() + 40, std::uint32_t(soundFill));
    writeLe32(wavHead.data() + 4, std::uint32_t(soundFill + 36));
    // A compressed 1 s tone, used as valid sound where a case damages something else.
    const std::vector<std::uint8_t> shortSound = compressBytes(toneWav(1000));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int exitCode;
        std::string said; // on stderr
    };
    // Each file is built by hand. Exit code 0 means it must play and end by itself; 1 means it
    // must be refused with a message that Escape closes.
    const Case cases[] = {
        // Played up to the pictures' 2 s and a few seconds of silence, not 6 days of it.
        {"sound of 4 GB in 131 KB", assembleRecording({pointerChunk(2000)}, makeTrailer(2000, {}, kWidth, kHeight), rleFrame(wavHead, soundFill, 0x80)),
         0, "playing without sound: no sound server"},
        // 16 million frames at time 0, all late but the last.
        {"chunk of 160,000,000 zero bytes", assembleRecording({rleFrame({}, kFrameBufferCapacity, 0)}, makeTrailer(1000, {}, kWidth, kHeight), shortSound),
         0, "playing without sound: no sound server"},
        {"pictures of 10922 x 32767", assembleRecording({}, makeTrailer(0, {}, 10922, 32767), shortSound),
         1, "its pictures of 10922 x 32767 pixels are larger than a recording can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir_ / "received.exe";
        writeBytes(path, c.file);
        // The clock starts before the player does, so the 15 s bound includes start-up.
        const auto started = std::chrono::steady_clock::now();
        startPlayer(path);
        const auto window = findWindow("received.exe");
        ASSERT_TRUE(window) << playerLog();
        // For a refused file the reason must reach the log before Escape is pressed.
        if (c.exitCode != 0) {
            ASSERT_TRUE(XSession::waitUntil([&] { return playerLog().find(c.said) != std::string::npos; }, 10s)) << playerLog();
            pressEscapeIn(*window);
        }
        const auto status = session_->waitProgramStatus(30s);
        ASSERT_TRUE(status) << "still running";
        EXPECT_LE(std::chrono::steady_clock::now() - started, 15s);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.exitCode) << playerLog();
        EXPECT_NE(playerLog().find(c.said), std::string::npos) << playerLog();
        // ru_maxrss is in kilobytes on Linux, so the bound is 300 MB of peak resident memory.
        EXPECT_LT(session_->programUsage().ru_maxrss, 300 * 1024) << "peak memory in KB";
    }
}

class SoundPlayerTest : public PlayerTest {
protected:
    XSession::Options sessionOptions() const override
    {
        // withSound gives the session a sound server, which the test below queries with pactl.
        return {.withWindowManager = false, .withSound = true, .screen = "320x240x24"};
    }
};

TEST_F(SoundPlayerTest, PlaysTheSoundAndPlaysSilentlyWhereTheSoundLibraryIsMissing)
{
    // The player asks the loader for nothing beyond what every system with X has.
    const auto image = dir_ / "player";
    writeBytes(image, std::vector<std::uint8_t>(playerImage().begin(), playerImage().end()));
    // readelf -d lists each needed library as "Shared library: [name]". The sound library is not
    // in the allowed set, yet the player must still start when it is hidden below.
    const std::string dynamic = session_->run("readelf -d " + image.string()).output;
    const std::set<std::string> allowed = {"libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libxcb.so.1",
                                           "libzstd.so.1"};
    std::istringstream lines(dynamic);
    int needed = 0;
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find("Shared library: ["); at != std::string::npos) {
            // 17 is the length of "Shared library: [", so the substring is the name up to ']'.
            const std::string library = line.substr(at + 17, line.find(']', at) - at - 17);
            EXPECT_TRUE(allowed.count(library)) << library;
            ++needed;
        }
    // At least three entries, so a parse that matched nothing cannot pass.
    EXPECT_GE(needed, 3) << dynamic;

    const std::vector<Step> steps = fiveSecondSteps();
    const auto path = dir_ / "sound.exe";
    writeRecording(path, steps, toneWav(5000));

    // With the library and a sound server, the sound reaches the server.
    startPlayer(path);
    ASSERT_TRUE(findWindow("sound.exe")) << playerLog();
    EXPECT_TRUE(XSession::waitUntil([&] {
        // While the sound plays, pactl lists the player's stream by that name; it has 5 s to
        // appear.
        return session_->run("pactl list sink-inputs").output.find("Vornakel recording") != std::string::npos;
    }, 5s)) << playerLog();
    auto status = session_->waitProgramStatus(20s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << playerLog();
    // With both the library and the server present, no "without sound" notice may appear.
    EXPECT_EQ(playerLog().find("without sound"), std::string::npos) << playerLog();

    // The library hidden from the loader, in a mount namespace of the player's own.
    std::string library = session_->run("/sbin/ldconfig -p").output;
    // ldconfig -p prints "name (flags) => path". The path is resolved through symlinks so the bind
    // mount covers the real file.
    const auto entry = library.find("libpulse-simple.so.0 (");
    ASSERT_NE(entry, std::string::npos) << library;
    const auto arrow = library.find("=> ", entry) + 3;
    library = std::filesystem::canonical(library.substr(arrow, library.find('\n', arrow) - arrow)).string();
    // unshare -m gives the shell its own mount namespace, in which /dev/null is bound over the
    // library. $0 is the recording path that startPlayerWith appends, and it is started with exec.
    startPlayerWith("exec unshare -m sh -c 'mount --bind /dev/null " + library + " && exec \"$0\"'", path);
    const auto window = findWindow("sound.exe");
    ASSERT_TRUE(window) << playerLog();
    EXPECT_TRUE(waitUntilShown(*window, steps[1])) << "the pictures were not played";
    status = session_->waitProgramStatus(20s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << playerLog();
    EXPECT_NE(playerLog().find("sound.exe: playing without sound: the sound library cannot be loaded"), std::string::npos)
        << playerLog();
}

// A screen smaller than the recording, with a window manager.
class SmallScreenPlayerTest : public PlayerTest {
protected:
    // The 48 x 36 screen is smaller than the 64 x 48 recording, so the player has to scale down.
    XSession::Options sessionOptions() const override { return {.withWindowManager = true, .screen = "48x36x24"}; }
};

TEST_F(SmallScreenPlayerTest, ScalesThePicturesDownToTheScreenAndShowsThemFullScreen)
{
    const std::vector<Step> steps = {
        {quarters(kRed, kBlue, kGreen, kWhite), {40, 4}, 300},
        {quarters(kRed, kBlue, kGreen, kWhite), {41, 4}, 600'000},
    };
    const auto path = dir_ / "scaled.exe";
    writeRecording(path, steps);
    startPlayer(path);
    const unsigned long id = session_->waitForWindow("scaled.exe", 15s);
    ASSERT_NE(id, 0u) << playerLog();
    // The window manager must report the window as full screen in _NET_WM_STATE.
    EXPECT_NE(session_->run("xprop -id " + std::to_string(id) + " _NET_WM_STATE").output.find("_NET_WM_STATE_FULLSCREEN"),
              std::string::npos);
    // No frame: every row of the pictures is on the screen.
    std::optional<XSession::Geometry> window;
    // Polls until the window covers the whole 48 x 36 screen from (0, 0), since full-screen
    // placement can arrive after mapping.
    EXPECT_TRUE(XSession::waitUntil([&] {
        window = session_->windowGeometry(id);
        return window && window->x == 0 && window->y == 0 && window->width == 48 && window->height == 36;
    }, 10s));
    ASSERT_TRUE(window);
    // Here shows() maps each screen pixel to source pixels 64/48 apart, which checks the
    // scaled-down picture pixel by pixel.
    EXPECT_TRUE(waitUntilShown(*window, steps[0]));
    expectEscapeEndsThePlayer(*window);
}
