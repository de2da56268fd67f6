#include "ClientWindows.h"
#include "XSession.h"

#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace vornakel;
using namespace vornakel::testing;
namespace fs = std::filesystem;

namespace {

// The program in automatic BMP mode over a screen with a distinctive picture, and an xlogo window
// that has the focus.
struct Capture : ::testing::Test {
    XSession session;
    unsigned long mainWindow = 0;
    unsigned long logo = 0;

    std::string shots() const { return session.directory() + "/shots"; }

    void SetUp() override
    {
        fs::create_directories(shots());
        const std::string config = session.programPath("config.ini");
        writeIniValue(config, "Notice", "Host", "127.0.0.1:9");
        writeIniValue(config, "Save", "Method", "auto");
        writeIniValue(config, "Save", "Path", shots());
        writeIniValue(config, "Save", "Mode", "bmp");
        ASSERT_EQ(session.run("/usr/bin/convert -size 1920x1080 -seed 5 plasma:fractal bg.png && "
                              "display -window root bg.png; true").exitCode, 0);
        session.startProgram();
        mainWindow = session.waitForWindow("VornakelV1.2");
        ASSERT_NE(mainWindow, 0u) << "MainWindow did not appear";
        logo = startLogoWindow(session, "260x180+160+130");
        ASSERT_NE(logo, 0u);
        session.xdotool("mousemove 1900 1060");
    }

    void minimiseMainWindow() { session.xdotool("windowminimize --sync " + std::to_string(mainWindow)); }

    void activate(unsigned long window)
    {
        session.xdotool("windowactivate --sync " + std::to_string(window));
        XSession::waitUntil([&] { return session.xdotool("getactivewindow").output == std::to_string(window) + "\n"; });
        XSession::sleepMs(200); // decorations repainted
    }

    std::vector<fs::path> savedFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(shots()))
            files.push_back(entry.path());
        return files;
    }

    // The one file the capture wrote, once it is complete.
    std::optional<RgbPicture> savedPicture()
    {
        std::optional<RgbPicture> picture;
        XSession::waitUntil([&] {
            const auto files = savedFiles();
            if (files.size() != 1 || files[0].extension() != ".bmp")
                return false;
            picture = decodeWithImageMagick(files[0].string());
            return picture.has_value();
        });
        return picture;
    }

    // RegionOverlay covers the screen: the window under the pointer is a 1920 x 1080 one at 0,0.
    bool overlayShown()
    {
        const std::string location = session.xdotool("getmouselocation --shell").output;
        std::smatch m;
        if (!std::regex_search(location, m, std::regex(R"(WINDOW=(\d+))")))
            return false;
        const unsigned long window = std::stoul(m[1]);
        const std::string root = session.run("xwininfo -root | grep -o 'Window id: 0x[0-9a-f]*' | cut -c12-").output;
        if (root.empty() || window == std::stoul(root, nullptr, 16))
            return false;
        const auto g = session.windowGeometry(window);
        return g && g->width == 1920 && g->height == 1080 && g->x == 0 && g->y == 0;
    }
    bool waitForOverlay() { return XSession::waitUntil([&] { return overlayShown(); }, std::chrono::seconds(10)); }
};

} // namespace

TEST_F(Capture, F10WritesTheWholeScreenWhileAnotherProgramHasTheFocus)
{
    minimiseMainWindow();
    activate(logo);
    const auto screen = session.grabScreen();
    ASSERT_TRUE(screen);
    session.xdotool("key F10");
    const auto saved = savedPicture();
    ASSERT_TRUE(saved) << "no screenshot written";
    EXPECT_EQ(saved->width, 1920);
    EXPECT_EQ(saved->height, 1080);
    EXPECT_TRUE(*saved == *screen) << "the screenshot differs from the screen";
}

TEST_F(Capture, F11WritesTheFrontWindowWithItsFrame)
{
    activate(logo);
    const auto screen = session.grabScreen();
    ASSERT_TRUE(screen);
    const auto client = session.windowGeometry(logo);
    ASSERT_TRUE(client);
    std::smatch m;
    const std::string extents = session.run("xprop -id " + std::to_string(logo) + " _NET_FRAME_EXTENTS").output;
    ASSERT_TRUE(std::regex_search(extents, m, std::regex(R"((\d+), (\d+), (\d+), (\d+))")));
    const int left = client->x - std::stoi(m[1]), top = client->y - std::stoi(m[3]);
    const int width = client->width + std::stoi(m[1]) + std::stoi(m[2]);
    const int height = client->height + std::stoi(m[3]) + std::stoi(m[4]);

    session.xdotool("key F11");
    const auto saved = savedPicture();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->width, width);
    ASSERT_EQ(saved->height, height);
    EXPECT_TRUE(*saved == screen->crop(left, top, width, height));
}

TEST_F(Capture, F12DragWritesTheInsideOfTheRectangle)
{
    minimiseMainWindow();
    const auto screen = session.grabScreen();
    ASSERT_TRUE(screen);
    session.xdotool("key F12");
    ASSERT_TRUE(waitForOverlay());
    session.xdotool("mousemove 300 200 mousedown 1 mousemove 200 150 mousemove 100 100 mouseup 1");
    const auto saved = savedPicture();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->width, 196);
    ASSERT_EQ(saved->height, 96);
    EXPECT_TRUE(*saved == screen->crop(102, 102, 196, 96));
}

TEST_F(Capture, F12RightReleaseCancelsWithoutAFile)
{
    session.xdotool("key F12");
    ASSERT_TRUE(waitForOverlay());
    session.xdotool("mousemove 300 200 mousedown 1 mousemove 200 150 mousedown 3 mouseup 3 mouseup 1");
    EXPECT_TRUE(XSession::waitUntil([&] { return !overlayShown(); }, std::chrono::seconds(5)));
    XSession::sleepMs(500);
    EXPECT_TRUE(savedFiles().empty());
    EXPECT_NE(session.waitForWindow("VornakelV1.2", std::chrono::seconds(2)), 0u) << "MainWindow visible";
}

TEST_F(Capture, KeysHeldByAnotherInstanceAreFreeAgainAfterItsExit)
{
    // A second instance cannot have the keys: it starts and keeps running, and F10 reaches only the first.
    const std::string second = session.run("cd program && ./vornakel >/dev/null 2>&1 & echo $!").output;
    XSession::sleepMs(1500);
    EXPECT_EQ(session.run("kill -0 " + second).exitCode, 0) << "the second instance ended";
    minimiseMainWindow();
    session.xdotool("key F10");
    ASSERT_TRUE(savedPicture());
    XSession::sleepMs(800);
    EXPECT_EQ(savedFiles().size(), 1u);
    session.run("kill " + second);
    fs::remove(savedFiles()[0]);

    // Closing MainWindow releases the keys: the next instance gets F10.
    session.run("wmctrl -i -c " + std::to_string(mainWindow));
    ASSERT_TRUE(session.waitProgramExit(std::chrono::seconds(10)).has_value());
    session.startProgram();
    ASSERT_NE(session.waitForWindow("VornakelV1.2"), 0u);
    XSession::sleepMs(300);
    session.xdotool("key F10");
    EXPECT_TRUE(savedPicture()) << "F10 did not reach the new instance";
}
