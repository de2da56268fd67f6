/*
 * Starts the real program in an X session and checks it from outside, through the shell tools the
 * session runs and the files the program writes. The first test checks what a first start leaves
 * behind: two folders, the default recorder settings file and a window whose native child windows
 * have the expected sizes; it then checks that closing the window ends the program with code 0.
 * The second test checks that without a usable display the program logs what it tried and exits
 * with code 1. The third test checks that 100 MB settings files still let a window appear in time.
 */
#include "ProgramSession.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <regex>

namespace fs = std::filesystem;

using namespace vornakel;
using namespace vornakel::testing;

namespace {

// Sizes of the X window's descendants, as xwininfo lists them.
std::vector<std::pair<int, int>> childSizes(const XSession& session, unsigned long window)
{
    // xwininfo -tree prints each descendant window with its geometry in the form "WxH+X+Y".
    const auto tree = session.run("xwininfo -tree -id " + std::to_string(window)).output;
    std::vector<std::pair<int, int>> sizes;
    // Whitespace on both sides keeps the match to whole geometry tokens, and offsets may be
    // negative: " 2x2+0+-3 " yields the pair (2, 2).
    const std::regex size(R"(\s(\d+)x(\d+)\+-?\d+\+-?\d+\s)");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), size); it != std::sregex_iterator(); ++it)
        sizes.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return sizes;
}

} // namespace

TEST(Startup, FirstStartCreatesFoldersAndSettingsAndShowsTheEmptyWindow)
{
    XSession session(withProgram());
    // Port 9 on the local host has nothing listening, so the notice fails quickly instead of
    // reaching a real server.
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    session.startProgram();
    // waitForWindow gives 0 when no window with this title appears, which the assertion turns into
    // a stop.
    const unsigned long window = session.waitForWindow("VornakelV1.2");
    ASSERT_NE(window, 0u) << "MainWindow did not appear";

    EXPECT_TRUE(directoryExists(session.programPath("录象文件")));
    EXPECT_TRUE(directoryExists(session.programPath("截屏文件")));
    const std::string settings = session.programPath("配置.ini");
    const auto bytes = readWholeFile(settings);
    // The whole file must match byte for byte, with exactly these three keys and a line break
    // after each one.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[config]\n线路数=2\n采样率=44100\n采样大小=16\n");

    // The client area and MainCanvas are native child windows, so their sizes show from outside.
    const auto sizes = childSizes(session, window);
    auto has = [&](int w, int h) { return std::find(sizes.begin(), sizes.end(), std::pair{w, h}) != sizes.end(); };
    const auto outer = session.windowGeometry(window);
    ASSERT_TRUE(outer);
    // The client area is expected to be as wide as the outer window and 545 pixels high.
    EXPECT_TRUE(has(outer->width, 545)) << "no client area 545 pixels high";
    EXPECT_TRUE(has(2, 2)) << "MainCanvas is not 2x2";

    // Closing the window ends the program cleanly.
    session.run("wmctrl -i -c " + std::to_string(window));
    // An empty result means the program was still running after 10 seconds.
    const auto code = session.waitProgramExit(std::chrono::seconds(10));
    ASSERT_TRUE(code.has_value()) << "program still running after its window was closed";
    EXPECT_EQ(*code, 0);
}

TEST(Startup, WithoutAnX11DisplayItSaysWhichOneItTriedAndEndsAtOnce)
{
    XSession session(withProgram());
    // The first case names a display that nothing serves. The second leaves DISPLAY empty, so the
    // message can only name the variable itself.
    const struct {
        std::string display;
        std::string named; // how the message names what was tried
    } cases[] = {{":4321", "“:4321”"}, {"", "DISPLAY"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        // Both runs write to the same log, so only the bytes added after this offset belong to
        // this run.
        const std::size_t seen = readWholeFile(session.programLogFile()).size();
        session.startProgram({"DISPLAY=" + c.display});
        const auto code = session.waitProgramExit(std::chrono::seconds(10));
        ASSERT_TRUE(code.has_value()) << "still running";
        EXPECT_EQ(*code, 1);
        const auto log = readWholeFile(session.programLogFile());
        // If the log got shorter than before, min keeps the offset in range and said is simply
        // empty.
        const std::string said(log.begin() + std::ptrdiff_t(std::min(seen, log.size())), log.end());
        EXPECT_NE(said.find("X11"), std::string::npos) << said;
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
    }
}

// Settings files of 100 MB are damaged: "配置.ini" is repaired as one whose values are all zero,
// "config.ini" reads as missing; neither keeps the window from showing.
TEST(Startup, HugeSettingsFilesAreDamagedSettingsAndDoNotHoldTheStart)
{
    // The random bytes stand for a settings file that needs repair, and the repeated line stands
    // for an unreadable "config.ini".
    const struct {
        const char* file;
        const char* make; // shell command writing 100 MB to standard output
        bool repaired;
    } cases[] = {
        {"配置.ini", "head -c 100000000 /dev/urandom", true},
        {"config.ini", "yes '线路数=2' | head -c 100000000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        XSession session(withProgram());
        const std::string settings = session.programPath(c.file);
        // The command's standard output is redirected to the quoted path, and a non-zero shell
        // exit stops this case.
        ASSERT_EQ(session.run(std::string(c.make) + " > " + shellQuote(settings)).exitCode, 0);
        ASSERT_EQ(fs::file_size(settings), 100000000u);
        // The notice host goes into "config.ini" only in the repaired case, because in the other
        // case that file is the 100 MB one under test.
        if (c.repaired)
            writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
        const auto start = std::chrono::steady_clock::now();
        session.startProgram();
        // In the repaired case the first window is the repair message, titled "Vornakel". The main
        // window appears only after that message has been answered.
        const unsigned long shown =
            session.waitForWindow(c.repaired ? "Vornakel" : "VornakelV1.2", std::chrono::seconds(15));
        EXPECT_NE(shown, 0u) << "nothing showed within "
                             << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count()
                             << " s";
        if (c.repaired && shown) {
            session.xdotool("windowactivate --sync " + std::to_string(shown));
            session.xdotool("key Return");
            EXPECT_NE(session.waitForWindow("VornakelV1.2", std::chrono::seconds(15)), 0u);
            // After Return accepts the repair, the file holds the default sample rate and is under
            // 1000 bytes, so the 100 MB of content was replaced.
            EXPECT_EQ(readIniValue(settings, "config", "采样率"), "44100");
            EXPECT_LT(fs::file_size(settings), 1000u);
        }
    }
}
