// The player inside a RecordingFile, run under a private X server without a sound server.
#include "platform/core/BmpImage.h"
#include "player/PlayerImage.h"
#include "recording/format/Compression.h"
#include "recording/format/FrameEncoder.h"
#include "recording/format/RecordingFileWriter.h"
#include "resources/RecordingTail.h"
#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/wait.h>
#include <thread>

using namespace vornakel;
using namespace vornakel::recording;
using namespace std::chrono_literals;
using vornakel::testing::RgbPicture;
using vornakel::testing::XSession;

namespace {

constexpr std::uint32_t kWidth = 64, kHeight = 48;
constexpr int kArrowWidth = 11, kArrowHeight = 17;

using Rgb = std::array<std::uint8_t, 3>;

// A picture of four coloured quarters, given top-left, top-right, bottom-left, bottom-right.
BmpImage quarters(Rgb tl, Rgb tr, Rgb bl, Rgb br)
{
    BmpImage picture = makeBmpImage(kWidth, kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const Rgb& c = y < kHeight / 2 ? (x < kWidth / 2 ? tl : tr) : (x < kWidth / 2 ? bl : br);
            std::uint8_t* p = picture.data() + 54 + (kHeight - 1 - y) * bmpRowStride(kWidth) + 3 * x;
            p[0] = c[2]; // blue first
            p[1] = c[1];
            p[2] = c[0];
        }
    return picture;
}

struct Step {
    BmpImage picture;
    CursorPosition cursor;
    std::int32_t elapsedMs;
};

// A RecordingFile written by the real encoder and writer, with the real PlayerImage.
void writeRecording(const std::filesystem::path& path, const std::vector<Step>& steps)
{
    RecordingFileWriter writer;
    ASSERT_TRUE(writer.open(path.string(), playerImage()));
    FrameBuffer buffer;
    std::int32_t now = 0;
    FrameEncoder encoder(buffer, [&](FrameBuffer& b) { writer.flush(b); }, [&] { return now; });
    BmpImage previous(bmpFileSize(kWidth, kHeight), 0);
    for (const Step& step : steps) {
        now = step.elapsedMs;
        ASSERT_EQ(encoder.addSnapshot(previous, step.picture, step.cursor), EncodeResult::FrameWritten);
        previous = step.picture;
    }
    // One second of a quiet 8-bit tone at 8000 Hz, mono.
    std::vector<std::uint8_t> wav(44 + 8000);
    std::memcpy(wav.data(), "RIFF....WAVEfmt ", 16);
    writeLe32(wav.data() + 4, std::uint32_t(wav.size() - 8));
    writeLe32(wav.data() + 16, 16);
    writeLe16(wav.data() + 20, 1);
    writeLe16(wav.data() + 22, 1);
    writeLe32(wav.data() + 24, 8000);
    writeLe32(wav.data() + 28, 8000);
    writeLe16(wav.data() + 32, 1);
    writeLe16(wav.data() + 34, 8);
    std::memcpy(wav.data() + 36, "data", 4);
    writeLe32(wav.data() + 40, 8000);
    for (std::size_t i = 0; i < 8000; ++i)
        wav[44 + i] = std::uint8_t(128 + ((i / 10) % 2 ? 20 : -20));
    const Trailer trailer = makeTrailer(encoder.lastElapsedMs(), previous, kWidth, kHeight);
    const std::string wavPath = path.string() + ".wav";
    std::ofstream(wavPath, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    ASSERT_TRUE(writer.finish(buffer, trailer.header, wavPath, recordingTail()).playable);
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
        session_ = std::make_unique<XSession>(
            XSession::Options{.withWindowManager = false, .screen = screenGeometry()});
        dir_ = session_->directory();
    }

    virtual std::string screenGeometry() const { return "1920x1080x24"; }

    // Each start gets a log of its own.
    void startPlayer(const std::filesystem::path& recording)
    {
        std::filesystem::remove(session_->programLogFile());
        session_->startProgramFile(recording.string());
    }

    // Place and size of the player's window, once it is mapped.
    std::optional<XSession::Geometry> findWindow(const std::string& title)
    {
        const unsigned long window = session_->waitForWindow(title, 15s);
        if (window == 0)
            return std::nullopt;
        return session_->windowGeometry(window);
    }

    std::optional<RgbPicture> grab(const XSession::Geometry& g)
    {
        const auto screen = session_->grabScreen();
        if (!screen || g.x < 0 || g.y < 0 || g.x + g.width > screen->width || g.y + g.height > screen->height)
            return std::nullopt;
        return screen->crop(g.x, g.y, g.width, g.height);
    }

    // The window shows the picture, scaled to the window, with the pointer drawn at its position:
    // outside the arrow's box every pixel is the picture's nearest one.
    static bool shows(const RgbPicture& screen, const BmpImage& picture, CursorPosition cursor)
    {
        const int tipX = cursor.x * screen.width / int(kWidth), tipY = cursor.y * screen.height / int(kHeight);
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) {
                if (x >= tipX && x < tipX + kArrowWidth && y >= tipY && y < tipY + kArrowHeight)
                    continue;
                const std::size_t sx = std::size_t(x) * kWidth / std::size_t(screen.width);
                const std::size_t sy = std::size_t(y) * kHeight / std::size_t(screen.height);
                const std::uint8_t* p = picture.data() + 54 + (kHeight - 1 - sy) * bmpRowStride(kWidth) + 3 * sx;
                if (colourAt(screen, x, y) != Rgb{p[2], p[1], p[0]})
                    return false;
            }
        // The arrow: a black tip and white inside.
        return colourAt(screen, tipX, tipY) == Rgb{0, 0, 0} && colourAt(screen, tipX + 1, tipY + 3) == Rgb{255, 255, 255};
    }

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

    std::string playerLog() const
    {
        std::ifstream in(session_->programLogFile());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<XSession> session_;
    std::filesystem::path dir_;
};

const Rgb kRed{255, 0, 0}, kGreen{0, 200, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kGrey{90, 90, 90};

} // namespace

TEST_F(PlayerTest, ShowsTheFramesAtTheirTimesAndEndsByItself)
{
    const std::vector<Step> steps = {
        {quarters(kRed, kBlue, kGreen, kWhite), {40, 4}, 300},
        {quarters(kGrey, kGrey, kRed, kBlue), {6, 26}, 2800},
        {quarters(kGrey, kGrey, kRed, kBlue), {20, 20}, 5000}, // the pointer alone moves; the end
    };
    const auto path = dir_ / "played.exe";
    writeRecording(path, steps);
    startPlayer(path);

    const auto window = findWindow("played.exe");
    ASSERT_TRUE(window) << playerLog();
    EXPECT_EQ(window->width, int(kWidth));
    EXPECT_EQ(window->height, int(kHeight));
    EXPECT_TRUE(waitUntilShown(*window, steps[0])) << "first frame not shown";
    EXPECT_TRUE(waitUntilShown(*window, steps[1])) << "second frame not shown";

    const auto status = session_->waitProgramStatus(20s);
    ASSERT_TRUE(status) << "the player did not end by itself";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << playerLog();
    EXPECT_NE(playerLog().find("sound skipped"), std::string::npos) << playerLog();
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
    // Without a window manager the focus follows the pointer.
    const std::string centre = std::to_string(window->x + 30) + " " + std::to_string(window->y + 30);
    ASSERT_EQ(session_->xdotool("mousemove " + centre + " key Escape").exitCode, 0);
    const auto status = session_->waitProgramStatus(10s);
    ASSERT_TRUE(status) << "Escape did not close the player";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << playerLog();
}

TEST_F(PlayerTest, DamagedRecordingEndsWithAnErrorNotACrash)
{
    const std::vector<Step> steps = {{quarters(kRed, kGreen, kBlue, kWhite), {1, 1}, 100}};
    const auto good = dir_ / "good.exe";
    writeRecording(good, steps);
    const auto size = std::filesystem::file_size(good);
    struct Damage { const char* name; std::function<void(const std::filesystem::path&)> apply; };
    const Damage damages[] = {
        {"cut off", [&](const std::filesystem::path& p) { std::filesystem::resize_file(p, size - 1000); }},
        {"damaged chunk", [&](const std::filesystem::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(std::streamoff(kPlayerImageSize + kDataMarker.size() + 40));
             f.put('\x5A').put('\xA5').put('\x5A');
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const auto path = dir_ / "damaged.exe";
        std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
        damage.apply(path);
        startPlayer(path);
        const auto status = session_->waitProgramStatus(15s);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status)) << "the player crashed";
        EXPECT_NE(WEXITSTATUS(*status), 0);
        EXPECT_NE(playerLog().find("cannot play this recording"), std::string::npos) << playerLog();
    }
}

class SmallScreenPlayerTest : public PlayerTest {
protected:
    std::string screenGeometry() const override { return "48x36x24"; }
};

TEST_F(SmallScreenPlayerTest, ScalesThePicturesDownToTheScreen)
{
    const std::vector<Step> steps = {
        {quarters(kRed, kBlue, kGreen, kWhite), {40, 4}, 300},
        {quarters(kRed, kBlue, kGreen, kWhite), {41, 4}, 8000},
    };
    const auto path = dir_ / "scaled.exe";
    writeRecording(path, steps);
    startPlayer(path);
    const auto window = findWindow("scaled.exe");
    ASSERT_TRUE(window) << playerLog();
    EXPECT_EQ(window->width, 48);
    EXPECT_EQ(window->height, 36);
    EXPECT_TRUE(waitUntilShown(*window, steps[0]));
}
