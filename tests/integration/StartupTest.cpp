#include "ProgramSession.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

// Sizes of the X window's descendants, as xwininfo lists them.
std::vector<std::pair<int, int>> childSizes(const XSession& session, unsigned long window)
{
    const auto tree = session.run("xwininfo -tree -id " + std::to_string(window)).output;
    std::vector<std::pair<int, int>> sizes;
    const std::regex size(R"(\s(\d+)x(\d+)\+-?\d+\+-?\d+\s)");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), size); it != std::sregex_iterator(); ++it)
        sizes.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return sizes;
}

} // namespace

TEST(Startup, FirstStartCreatesFoldersAndSettingsAndShowsTheEmptyWindow)
{
    XSession session(withProgram());
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    session.startProgram();
    const unsigned long window = session.waitForWindow("VornakelV1.2");
    ASSERT_NE(window, 0u) << "MainWindow did not appear";

    EXPECT_TRUE(directoryExists(session.programPath("录象文件")));
    EXPECT_TRUE(directoryExists(session.programPath("截屏文件")));
    const std::string settings = session.programPath("配置.ini");
    const auto bytes = readWholeFile(settings);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[config]\n线路数=2\n采样率=44100\n采样大小=16\n");

    // The client area and MainCanvas are native child windows, so their sizes show from outside.
    const auto sizes = childSizes(session, window);
    auto has = [&](int w, int h) { return std::find(sizes.begin(), sizes.end(), std::pair{w, h}) != sizes.end(); };
    const auto outer = session.windowGeometry(window);
    ASSERT_TRUE(outer);
    EXPECT_TRUE(has(outer->width, 545)) << "no client area 545 pixels high";
    EXPECT_TRUE(has(2, 2)) << "MainCanvas is not 2x2";

    // Closing the window ends the program cleanly.
    session.run("wmctrl -i -c " + std::to_string(window));
    const auto code = session.waitProgramExit(std::chrono::seconds(10));
    ASSERT_TRUE(code.has_value()) << "program still running after its window was closed";
    EXPECT_EQ(*code, 0);
}
