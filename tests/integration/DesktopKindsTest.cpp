// The desktops users have besides the tests' own: 16-, 24- and 30-bit colour, a desktop scaled x2,
// two monitors. Screenshots are held against `xwd -root` as ImageMagick reads it, recordings
// against the recording decoder and their own player.
#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "platform/core/Files.h"
#include "recording/format/RecordingDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

using namespace vornakel;
using namespace vornakel::testing;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPlayerAndTailBytes = 154112 + 596735;

// The whole screen as xwd dumps it, read by ImageMagick.
std::optional<RgbPicture> xwdScreen(const XSession& session)
{
    const std::string file = session.directory() + "/screen";
    // Without the comment ImageMagick keeps from xwd, which our PPM reader does not expect.
    if (session.run("xwd -root -silent > " + shellQuote(file + ".xwd") + " && /usr/bin/convert xwd:" +
                    shellQuote(file + ".xwd") + " -strip " + shellQuote(file + ".png")).exitCode != 0)
        return std::nullopt;
    return decodeWithImageMagick(file + ".png");
}

// The screen once two dumps in a row agree.
std::optional<RgbPicture> settledXwdScreen(const XSession& session)
{
    std::optional<RgbPicture> last = xwdScreen(session), current;
    XSession::waitUntil([&] {
        current = xwdScreen(session);
        const bool settled = current && last && *current == *last;
        last = current;
        return settled;
    });
    return current;
}

// The largest difference of one colour channel between the two pictures; -1 when their sizes differ.
int largestDifference(const RgbPicture& a, const RgbPicture& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return -1;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        largest = std::max(largest, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
    return largest;
}

// The program in automatic BMP mode over a plasma picture on the root window.
struct ProgramOnDesktop {
    XSession& session;
    unsigned long mainWindow = 0;
    int screenWidth = 0, screenHeight = 0;

    std::string shots() const { return session.directory() + "/shots"; }

    void start(int width, int height, const std::vector<std::string>& environment = {})
    {
        screenWidth = width;
        screenHeight = height;
        fs::create_directories(shots());
        saveScreenshotsAutomatically(session, shots());
        ASSERT_TRUE(showPlasmaBackground(session, width, height));
        session.startProgram(environment);
        mainWindow = session.waitForWindow("VornakelV1.2");
        ASSERT_NE(mainWindow, 0u) << "MainWindow did not appear";
    }

    // The one file a capture wrote, once it is complete; the file is taken away for the next.
    std::optional<RgbPicture> takeSavedPicture() const
    {
        std::optional<RgbPicture> picture;
        XSession::waitUntil([&] {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(shots()))
                files.push_back(entry.path());
            if (files.size() != 1 || files[0].extension() != ".bmp")
                return false;
            picture = decodeWithImageMagick(files[0].string());
            if (picture)
                fs::remove(files[0]);
            return picture.has_value();
        });
        return picture;
    }

    // A window covering the screen from its corner is under the pointer.
    bool waitForOverlay(int width, int height) const
    {
        return XSession::waitUntil(
            [&] {
                std::smatch m;
                const std::string location = session.xdotool("getmouselocation --shell").output;
                if (!std::regex_search(location, m, std::regex(R"(WINDOW=(\d+))")))
                    return false;
                const auto g = session.windowGeometry(std::stoul(m[1]));
                return g && g->x == 0 && g->y == 0 && g->width == width && g->height == height;
            },
            std::chrono::seconds(10));
    }

    // Restored, MainWindow shows the picture pixel for pixel: its canvas is the picture's size in
    // device pixels, and the part the box shows is the picture's top-left corner unscaled.
    void expectMainCanvasShows(const RgbPicture& picture) const
    {
        session.xdotool("windowactivate --sync " + std::to_string(mainWindow));
        const int width = std::min(picture.width, 400), height = std::min(picture.height, 300);
        std::optional<ChildWindow> canvas;
        // Its corner on the screen, once the restored window has settled there.
        const auto onScreen = [&] {
            canvas = childWindowOfSize(session, mainWindow, picture.width, picture.height);
            return canvas && canvas->geometry.x >= 0 && canvas->geometry.y >= 0
                   && canvas->geometry.x + width <= screenWidth && canvas->geometry.y + height <= screenHeight;
        };
        ASSERT_TRUE(XSession::waitUntil(onScreen, std::chrono::seconds(10)))
            << "no canvas of the picture's size in MainWindow with its corner on the screen";
        // The place is read again once the screen has settled: the window may still have moved.
        const auto shown = settledXwdScreen(session);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(onScreen());
        EXPECT_TRUE(shown->crop(canvas->geometry.x, canvas->geometry.y, width, height)
                    == picture.crop(0, 0, width, height))
            << "MainCanvas does not show the picture 1:1";
    }

    // Records while the pointer moves for steps x 200 ms; the finished file's path.
    std::string record(const std::string& name, int steps = 6) const
    {
        const std::string file = startRecordingNamed(session, mainWindow, name);
        if (file.empty())
            return {};
        for (int step = 0; step < steps; ++step) {
            session.xdotool("mousemove " + std::to_string(200 + 40 * step) + " " + std::to_string(150 + 20 * step));
            XSession::sleepMs(200);
        }
        session.xdotool("key F5");
        XSession::waitUntil([&] { return readWholeFile(file).size() > kPlayerAndTailBytes; }, std::chrono::seconds(30));
        XSession::sleepMs(500); // the file is closed after its last write
        return file;
    }
};

struct DepthCase {
    int depth;
    int tolerance; // of a channel: ImageMagick and the program may round 10 bits to 8 apart
};

class ColourDepth : public ::testing::TestWithParam<DepthCase> {};

} // namespace

TEST_P(ColourDepth, ScreenshotsAndRecordingsHoldTheScreensColours)
{
    const DepthCase c = GetParam();
    XSession session(withProgram({.withSound = true, .screen = "1280x720x" + std::to_string(c.depth)}));
    ProgramOnDesktop program{session};
    program.start(1280, 720);
    session.xdotool("mousemove 1270 710");
    session.xdotool("windowminimize --sync " + std::to_string(program.mainWindow));

    const auto screen = settledXwdScreen(session);
    ASSERT_TRUE(screen);
    session.xdotool("key F10");
    const auto full = program.takeSavedPicture();
    ASSERT_TRUE(full) << "F10 wrote no picture ImageMagick reads";
    EXPECT_EQ(full->width, 1280);
    EXPECT_EQ(full->height, 720);
    EXPECT_LE(largestDifference(*full, *screen), c.tolerance) << "F10 at " << c.depth << " bits";

    const auto before = settledXwdScreen(session);
    ASSERT_TRUE(before);
    session.xdotool("key F12");
    ASSERT_TRUE(program.waitForOverlay(1280, 720)) << "no overlay at " << c.depth << " bits";
    session.xdotool("mousemove 900 500 mousedown 1 mousemove 600 300 mousemove 300 200 mouseup 1");
    const auto region = program.takeSavedPicture();
    ASSERT_TRUE(region) << "F12 wrote no picture ImageMagick reads";
    EXPECT_LE(largestDifference(*region, before->crop(302, 202, 596, 296)), c.tolerance)
        << "F12 at " << c.depth << " bits: " << region->width << "x" << region->height;

    session.xdotool("windowactivate --sync " + std::to_string(program.mainWindow));
    const std::string file = program.record("depth" + std::to_string(c.depth));
    ASSERT_FALSE(file.empty()) << "no recording";
    const auto decoded = recording::decodeRecording(readWholeFile(file));
    ASSERT_FALSE(decoded.frames.empty());
    const RgbPicture last = rgbFromBmp(decoded.frames.back().picture);
    EXPECT_EQ(last.width, 1280);
    EXPECT_EQ(last.height, 720);
    const auto now = settledXwdScreen(session);
    ASSERT_TRUE(now);
    EXPECT_LE(largestDifference(last, *now), c.tolerance) << "the last frame is not the screen";

    session.startProgramFile(file);
    const auto played = session.waitProgramExit(std::chrono::seconds(60));
    ASSERT_TRUE(played) << "the player did not end";
    const auto log = readWholeFile(session.programLogFile());
    EXPECT_EQ(*played, 0) << std::string(log.begin(), log.end());
}

INSTANTIATE_TEST_SUITE_P(Desktops, ColourDepth, ::testing::Values(DepthCase{16, 0}, DepthCase{24, 0}, DepthCase{30, 1}),
                         [](const auto& info) { return std::to_string(info.param.depth) + "Bits"; });

TEST(ScaledDesktop, CapturesAndTheOverlayAreInScreenPixels)
{
    XSession session(withProgram());
    ProgramOnDesktop program{session};
    program.start(1920, 1080, {"QT_SCALE_FACTOR=2"});
    // Scaled x2, MainWindow covers the middle of the screen: minimised, the drag's rectangle holds
    // the desktop's picture rather than a plain patch of the window's own box.
    session.xdotool("windowminimize --sync " + std::to_string(program.mainWindow));
    session.xdotool("mousemove 1300 700");
    const auto before = settledXwdScreen(session);
    ASSERT_TRUE(before);
    session.xdotool("key F12");
    ASSERT_TRUE(program.waitForOverlay(1920, 1080)) << "the overlay does not cover the screen 1:1";
    const auto overlay = settledXwdScreen(session);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(*overlay == *before) << "the overlay does not show the frozen screen pixel for pixel";
    session.xdotool("mousedown 1 mousemove 1200 600 mousemove 1100 500 mouseup 1");
    const auto region = program.takeSavedPicture();
    ASSERT_TRUE(region) << "F12 wrote no picture";
    ASSERT_EQ(region->width, 196);
    ASSERT_EQ(region->height, 196);
    EXPECT_TRUE(*region == before->crop(1102, 502, 196, 196)) << "the drag's rectangle is not the screen's";
    {
        SCOPED_TRACE("the first capture, an F12 drag");
        program.expectMainCanvasShows(*region);
    }

    session.xdotool("windowminimize --sync " + std::to_string(program.mainWindow));
    const auto screen = settledXwdScreen(session);
    ASSERT_TRUE(screen);
    session.xdotool("key F10");
    const auto full = program.takeSavedPicture();
    ASSERT_TRUE(full) << "F10 wrote no picture";
    EXPECT_TRUE(*full == *screen) << "F10: " << full->width << "x" << full->height;
    SCOPED_TRACE("F10");
    program.expectMainCanvasShows(*full);
}

TEST(TwoMonitors, ARecordingOfTheWholeDesktopPlaysOverBothMonitors)
{
    XSession session(withProgram(
        {.withSound = true, .screen = "2560x1024x24", .monitors = {"1280/338x1024/270+0+0", "1280/338x1024/270+1280+0"}}));
    ProgramOnDesktop program{session};
    program.start(2560, 1024);
    const std::string file = program.record("both", 15);
    ASSERT_FALSE(file.empty()) << "no recording";
    const auto decoded = recording::decodeRecording(readWholeFile(file));
    ASSERT_FALSE(decoded.frames.empty());
    EXPECT_EQ(rgbFromBmp(decoded.frames.back().picture).width, 2560);

    session.xdotool("mousemove 2000 500"); // the pointer on the right-hand monitor
    session.startProgramFile(file);
    const unsigned long player = session.waitForWindow("both.exe");
    ASSERT_NE(player, 0u) << "the player shows no window";
    std::optional<XSession::Geometry> placed;
    // The window manager may move the window after it shows.
    XSession::waitUntil([&] {
        placed = session.windowGeometry(player);
        return placed && placed->x == 0 && placed->y == 0 && placed->width == 2560 && placed->height == 1024;
    }, std::chrono::seconds(2));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->x, 0);
    EXPECT_EQ(placed->y, 0);
    EXPECT_EQ(placed->width, 2560);
    EXPECT_EQ(placed->height, 1024);
    const auto played = session.waitProgramExit(std::chrono::seconds(60));
    ASSERT_TRUE(played);
    EXPECT_EQ(*played, 0);
}
