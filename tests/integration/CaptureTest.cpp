/*
 * Runs the real program on a private X server and checks each way it captures: F10 takes the whole
 * screen, F11 the front window with its frame, F12 a dragged region on a full-screen overlay, and
 * a toolbar button the window below MainWindow. The `Capture` fixture sets up automatic BMP saving
 * into `shots`, a plasma background, the program and an xlogo window. Each test then waits for
 * exactly one complete `.bmp` and compares it with a settled screen grab, cropped where needed.
 * `RegionOverModalWindow` reuses the fixture with a modal window and a way of ending the
 * selection. After every case, `TearDown` checks that no grab is left behind.
 */
#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "tests/support/ClientWindows.h"
#include "platform/core/Files.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>

using namespace vornakel;
using namespace vornakel::testing;
namespace fs = std::filesystem;

namespace {

// The first window other than `window` (and other than none) that became active after it, in the
// changes xprop -spy logged of _NET_ACTIVE_WINDOW; 0 when there is none.
unsigned long firstActiveAfter(const std::string& changes, unsigned long window)
{
    // Matches each hexadecimal id that xprop prints after "# " on a change line.
    const std::regex id(R"(# (0x[0-9a-f]+))");
    bool seen = false;
    // `seen` latches once `window` has appeared. For the ids 0x5, 0x0, 0x7 with `window` 0x5, the
    // first sets `seen`, 0x0 is skipped as no window, and 0x7 is returned.
    for (auto it = std::sregex_iterator(changes.begin(), changes.end(), id); it != std::sregex_iterator(); ++it) {
        const unsigned long active = std::stoul((*it)[1], nullptr, 16);
        seen = seen || active == window;
        if (seen && active != window && active != 0)
            return active;
    }
    // Reached when `window` never appears, or when only it and 0 follow it.
    return 0;
}

// Another client takes the pointer and the keyboard (and lets them go again): nothing of the
// program holds them any more. Retried for a moment, as a release may still be on its way.
bool anotherClientCanGrabInput(const XSession& session)
{
    // `xcb_disconnect` is the deleter, so the connection is closed on every return, the early
    // `false` included.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(session.display().c_str(), nullptr), xcb_disconnect);
    // `xcb_connect` hands back a connection object even when it fails; only this check tells.
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t* c = connection.get();
    // Grabs are taken on the root window of the first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    return XSession::waitUntil(
        [&] {
            // Both grabs are requested on every try. A reply is null on error, and its status is
            // not success while another client still holds the device.
            auto* pointer = xcb_grab_pointer_reply(
                c, xcb_grab_pointer(c, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                    XCB_CURRENT_TIME),
                nullptr);
            auto* keyboard = xcb_grab_keyboard_reply(
                c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
            const bool both = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS && keyboard &&
                              keyboard->status == XCB_GRAB_STATUS_SUCCESS;
            // xcb replies are malloc'd and belong to the caller.
            std::free(pointer);
            std::free(keyboard);
            // Both are released whatever the outcome, so one grab that succeeded is not kept for
            // the next try or for the program. The flush sends these replyless requests at once.
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
            xcb_flush(c);
            return both;
        },
        std::chrono::seconds(3));
}

// The program in automatic BMP mode over a screen with a distinctive picture, and an xlogo window
// that has the focus. Every case ends with the pointer and the keyboard free for other programs.
struct Capture : ::testing::Test {
    XSession session{withProgram()};
    unsigned long mainWindow = 0;
    unsigned long logo = 0;

    std::string shots() const { return session.directory() + "/shots"; }

    void SetUp() override
    {
        fs::create_directories(shots());
        // Saving is configured before the program starts.
        saveScreenshotsAutomatically(session, shots());
        ASSERT_TRUE(showPlasmaBackground(session, 1920, 1080));
        session.startProgram();
        mainWindow = session.waitForWindow("VornakelV1.2");
        ASSERT_NE(mainWindow, 0u) << "MainWindow did not appear";
        logo = startLogoWindow(session, "260x180+160+130");
        ASSERT_NE(logo, 0u);
        // Puts the pointer in the bottom-right corner, away from the logo at 160,130 and from the
        // regions the tests drag.
        session.xdotool("mousemove 1900 1060");
    }

    void TearDown() override
    {
        // EXPECT rather than ASSERT, so a grab left behind is reported next to the test's own
        // outcome.
        EXPECT_TRUE(anotherClientCanGrabInput(session)) << "the pointer or the keyboard is still held";
    }

    void minimiseMainWindow() { session.xdotool("windowminimize --sync " + std::to_string(mainWindow)); }

    void activate(unsigned long window)
    {
        session.xdotool("windowactivate --sync " + std::to_string(window));
        // `--sync` only waits for xdotool. This also waits until the window is reported active, so
        // the keys that follow go to it.
        waitUntilActive(session, window);
    }

    // The window's rectangle on the screen with the window manager's frame.
    std::optional<XSession::Geometry> frameRectangle(unsigned long window) const
    {
        const auto client = session.windowGeometry(window);
        std::smatch m;
        const std::string extents = session.run("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS").output;
        // Gives nullopt when the geometry is unknown or the property does not yet hold four
        // numbers.
        if (!client || !std::regex_search(extents, m, std::regex(R"((\d+), (\d+), (\d+), (\d+))")))
            return std::nullopt;
        // _NET_FRAME_EXTENTS lists left, right, top, bottom. A client at 161,150 of 260x180 with
        // extents 1, 1, 20, 1 gives a frame at 160,130 of 262x201.
        const int left = std::stoi(m[1]), right = std::stoi(m[2]), top = std::stoi(m[3]), bottom = std::stoi(m[4]);
        return XSession::Geometry{client->x - left, client->y - top, client->width + left + right,
                                  client->height + top + bottom};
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
        // Retries until exactly one `.bmp` exists and decodes; a file still being written fails to
        // decode. With more than one file, it stays nullopt once `waitUntil` gives up.
        XSession::waitUntil([&] {
            const auto files = savedFiles();
            if (files.size() != 1 || files[0].extension() != ".bmp")
                return false;
            picture = decodeWithImageMagick(files[0].string());
            return picture.has_value();
        });
        return picture;
    }

    struct FrontWindow {
        std::optional<RgbPicture> screen;
        std::optional<XSession::Geometry> frame;
    };
    // The logo made the active window: the screen then, and the logo's frame rectangle on it.
    FrontWindow activateLogo()
    {
        activate(logo);
        // The screen is grabbed after activation, so the logo's frame is on top in it.
        return {session.grabSettledScreen(), frameRectangle(logo)};
    }

    // The file the capture wrote is the window's frame rectangle cut from the screen.
    void expectSavedFrame(const RgbPicture& screen, const XSession::Geometry& frame)
    {
        const auto saved = savedPicture();
        ASSERT_TRUE(saved) << "no screenshot written";
        ASSERT_EQ(saved->width, frame.width);
        ASSERT_EQ(saved->height, frame.height);
        EXPECT_TRUE(*saved == screen.crop(frame.x, frame.y, frame.width, frame.height));
    }

    // RegionOverlay covers the screen: the window under the pointer is a 1920 x 1080 one at 0,0.
    bool overlayShown()
    {
        // `WINDOW=` is the id of the window under the pointer, in decimal.
        const std::string location = session.xdotool("getmouselocation --shell").output;
        std::smatch m;
        if (!std::regex_search(location, m, std::regex(R"(WINDOW=(\d+))")))
            return false;
        const unsigned long window = std::stoul(m[1]);
        // `cut -c12-` drops "Window id: " and keeps the hexadecimal id of the root.
        const std::string root = session.run("xwininfo -root | grep -o 'Window id: 0x[0-9a-f]*' | cut -c12-").output;
        // The pointer over the root itself means no overlay.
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
    // Minimised, MainWindow is not in the reference screen, and focus on the logo shows that F10
    // works while another program has the focus.
    minimiseMainWindow();
    activate(logo);
    const auto screen = session.grabSettledScreen();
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
    const auto front = activateLogo();
    ASSERT_TRUE(front.screen && front.frame);

    session.xdotool("key F11");
    expectSavedFrame(*front.screen, *front.frame);
}

TEST_F(Capture, ToolbarWindowCaptureTakesTheWindowBelowAndLeavesAMaximisedMainWindowNormal)
{
    activate(mainWindow);
    session.run("wmctrl -i -r " + std::to_string(mainWindow) + " -b add,maximized_vert,maximized_horz");
    ASSERT_TRUE(waitUntilMaximised(session, mainWindow)) << "MainWindow is not maximised";
    // Eleven buttons are expected; the index leaves out separators.
    const auto buttons = waitForToolbarButtons(session, mainWindow, 11);
    ASSERT_EQ(buttons.size(), 11u) << "MainToolbar's buttons not found";

    // Every change of the active window from here on, in order.
    const std::string activeLog = session.directory() + "/active-windows";
    // `stdbuf -oL` makes xprop write each change as it happens. `echo $!` returns the spy's pid
    // for the kill below.
    const std::string spy =
        session.run("stdbuf -oL xprop -root -spy _NET_ACTIVE_WINDOW >" + shellQuote(activeLog) + " 2>&1 & echo $!")
            .output;
    // Waits for the spy's first line, so it is listening before the click.
    ASSERT_TRUE(XSession::waitUntil([&] { return !readWholeFile(activeLog).empty(); }));
    click(session, buttons[3]); // "窗口截图"
    const auto saved = savedPicture();
    ASSERT_TRUE(saved) << "no screenshot written";

    EXPECT_TRUE(XSession::waitUntil([&] {
        const auto g = session.windowGeometry(mainWindow);
        const std::string states = windowStates(session, mainWindow);
        // Normal here means width 800, with neither the maximised nor the hidden state.
        return g && g->width == 800 && states.find("MAXIMIZED") == std::string::npos &&
               states.find("HIDDEN") == std::string::npos;
    })) << "MainWindow is not in its normal state: " << windowStates(session, mainWindow);
    EXPECT_NE(session.run("xwininfo -id " + std::to_string(mainWindow)).output.find("IsViewable"), std::string::npos);

    // The window that became active when MainWindow was minimised: the first other one after it.
    session.run("kill " + spy);
    const auto log = readWholeFile(activeLog);
    const std::string changes(log.begin(), log.end());
    // The first other window to become active after MainWindow must be the logo, the one the
    // button captured.
    ASSERT_EQ(firstActiveAfter(changes, mainWindow), logo) << changes;

    // The same window grabbed independently, active again and above MainWindow.
    const auto front = activateLogo();
    ASSERT_TRUE(front.screen && front.frame);
    expectSavedFrame(*front.screen, *front.frame);
}

TEST_F(Capture, F12DragWritesTheInsideOfTheRectangle)
{
    minimiseMainWindow();
    const auto screen = session.grabSettledScreen();
    ASSERT_TRUE(screen);
    session.xdotool("key F12");
    ASSERT_TRUE(waitForOverlay());
    // This drag spans 100..300 by 100..200. The file keeps the inside, 2 pixels in from each edge:
    // (200 - 4) x (100 - 4) = 196x96 at 102,102.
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
    // The right button goes down and up while the left is still held; that ends the selection.
    session.xdotool("mousemove 300 200 mousedown 1 mousemove 200 150 mousedown 3 mouseup 3 mouseup 1");
    EXPECT_TRUE(XSession::waitUntil([&] { return !overlayShown(); }, std::chrono::seconds(5)));
    XSession::sleepMs(500);
    EXPECT_TRUE(savedFiles().empty());
    // A nonzero id means MainWindow is shown again after the cancel.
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
    // The pause lets a second file turn up if F10 reached both instances.
    EXPECT_EQ(savedFiles().size(), 1u);
    session.run("kill " + second);
    // Removed so that the one-file check of `savedPicture` works for the next capture.
    fs::remove(savedFiles()[0]);

    // Closing MainWindow releases the keys: the next instance gets F10.
    session.run("wmctrl -i -c " + std::to_string(mainWindow));
    ASSERT_TRUE(session.waitProgramExit(std::chrono::seconds(30)).has_value());
    session.startProgram();
    ASSERT_NE(session.waitForWindow("VornakelV1.2"), 0u);
    // Gives the new instance a moment after its window shows before F10 is sent.
    XSession::sleepMs(300);
    session.xdotool("key F10");
    EXPECT_TRUE(savedPicture()) << "F10 did not reach the new instance";
}

namespace {

// The program's modal windows, opened by a toolbar button (its place among the 11 buttons,
// separators not counted) or by keys in the menu bar.
struct ModalWindow {
    const char* name;
    const char* title;
    // Index among the 11 toolbar buttons; used only when `menuKeys` is null.
    std::size_t button = 0;
    const char* menuKeys = nullptr;
};
const ModalWindow kModalWindows[] = {
    {"AboutWindow", "关于", 9},
    {"OptionsWindow", "选项", 8},
    {"MessageBox", "Vornakel", 5}, // "保存图片" before any capture: "没找到需要保存的图片！"
    {"FileDialog", "保存抓屏图片", 0, "alt Right Down Down Return"}, // "图片操作" > "保存图片"
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ModalWindow& modal, std::ostream* out) { *out << modal.name; }

enum class SelectionEnd { Drag, RightRelease };
void PrintTo(SelectionEnd end, std::ostream* out) { *out << (end == SelectionEnd::Drag ? "drag" : "right release"); }

struct RegionOverModalWindow : Capture, ::testing::WithParamInterface<std::tuple<ModalWindow, SelectionEnd>> {};

std::string modalCaseName(const ::testing::TestParamInfo<RegionOverModalWindow::ParamType>& info)
{
    const auto& [modal, end] = info.param;
    // Gives names such as "AboutWindowDrag" or "FileDialogRightRelease".
    return std::string(modal.name) + (end == SelectionEnd::Drag ? "Drag" : "RightRelease");
}

} // namespace

TEST_P(RegionOverModalWindow, F12TakesThePointer)
{
    const auto& [modal, end] = GetParam();
    activate(mainWindow);
    if (modal.menuKeys) {
        session.xdotool(std::string("key --delay 150 ") + modal.menuKeys);
    } else {
        const auto buttons = waitForToolbarButtons(session, mainWindow, 11);
        ASSERT_EQ(buttons.size(), 11u) << "MainToolbar's buttons not found";
        click(session, buttons[modal.button]);
    }
    ASSERT_NE(session.waitForWindow(modal.title, std::chrono::seconds(10)), 0u) << modal.name << " did not open";
    // Moves the pointer back to the corner, which the modal window may have moved it away from.
    session.xdotool("mousemove 1900 1060");
    const auto screen = session.grabSettledScreen();
    ASSERT_TRUE(screen);

    session.xdotool("key F12");
    ASSERT_TRUE(waitForOverlay());
    if (end == SelectionEnd::Drag) {
        // Spans 1300..1700 by 700..950: (400 - 4) x (250 - 4) = 396x246 at 1302,702.
        session.xdotool("mousemove 1700 950 mousedown 1 mousemove 1500 800 mousemove 1300 700 mouseup 1");
        const auto saved = savedPicture();
        ASSERT_TRUE(saved) << "the drag captured nothing";
        ASSERT_EQ(saved->width, 396);
        ASSERT_EQ(saved->height, 246);
        EXPECT_TRUE(*saved == screen->crop(1302, 702, 396, 246));
    } else {
        // The left button stays down, so the overlay must go on the right release alone, before
        // `mouseup 1`.
        session.xdotool("mousemove 1700 950 mousedown 1 mousemove 1500 800 mousedown 3 mouseup 3");
        EXPECT_TRUE(XSession::waitUntil([&] { return !overlayShown(); }, std::chrono::seconds(5)))
            << "the right release left the overlay";
        session.xdotool("mouseup 1");
        XSession::sleepMs(500);
        EXPECT_TRUE(savedFiles().empty());
    }
    EXPECT_TRUE(XSession::waitUntil([&] { return !overlayShown(); }, std::chrono::seconds(5)));
    // The capture must leave the modal window open.
    EXPECT_NE(session.waitForWindow(modal.title, std::chrono::seconds(2)), 0u) << modal.name << " closed";
}

INSTANTIATE_TEST_SUITE_P(Modal, RegionOverModalWindow,
                         ::testing::Combine(::testing::ValuesIn(kModalWindows),
                                            ::testing::Values(SelectionEnd::Drag, SelectionEnd::RightRelease)),
                         modalCaseName);

TEST_F(Capture, KeysTypedDuringASelectionReachNoOtherWindowAndEscapeCancels)
{
    const std::string typed = session.directory() + "/typed";
    // The shell redirect creates `typed`, so its existence shows that cat is running.
    session.run("xterm -T typing -geometry 60x8+700+400 -e sh -c 'exec cat > " + typed + "' >/dev/null 2>&1 &");
    const unsigned long xterm = session.waitForWindow("typing");
    ASSERT_NE(xterm, 0u);
    activate(xterm);
    ASSERT_TRUE(XSession::waitUntil([&] { return fs::exists(typed); }));

    session.xdotool("key F12");
    ASSERT_TRUE(waitForOverlay());
    // Keys typed while the overlay is up must not reach the xterm.
    session.xdotool("type --delay 20 hello");
    session.xdotool("key Return Escape");
    EXPECT_TRUE(XSession::waitUntil([&] { return !overlayShown(); }, std::chrono::seconds(5))) << "Escape did not cancel";

    // The xterm has the keyboard again: what is typed now is all it ever got.
    session.xdotool("type --delay 20 after");
    session.xdotool("key Return");
    std::string text;
    EXPECT_TRUE(XSession::waitUntil([&] {
        const auto bytes = readWholeFile(typed);
        text.assign(bytes.begin(), bytes.end());
        // Only the text typed after Escape may appear in the file.
        return text == "after\n";
    }, std::chrono::seconds(5))) << "the xterm got: " << text;
    EXPECT_TRUE(savedFiles().empty());
}

TEST_F(Capture, F10WhileTheMenuIsOpenCaptures)
{
    activate(mainWindow);
    session.xdotool("key --delay 150 alt Down"); // "捕获操作"
    ASSERT_TRUE(waitForPopup(session)) << "the menu did not open";
    session.xdotool("key F10");
    const auto saved = savedPicture();
    ASSERT_TRUE(saved) << "F10 did not reach the program";

    // The screen without MainWindow and without the menu.
    minimiseMainWindow();
    const auto screen = session.grabSettledScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(*saved == *screen) << "the screenshot differs from the screen without MainWindow";
}

TEST_F(Capture, F11DuringASelectionTakesTheActiveWindowFromTheFrozenPicture)
{
    const auto front = activateLogo();
    ASSERT_TRUE(front.screen && front.frame);

    session.xdotool("key F12");
    ASSERT_TRUE(waitForOverlay());
    // The band ends at 1000,700, off the logo, so F11 cannot be taking the band.
    session.xdotool("mousemove 900 600 mousedown 1 mousemove 1000 700"); // a band under way, off the window
    session.xdotool("key F11");
    // Compared with the screen grabbed before F12, as the overlay shows the frozen picture.
    expectSavedFrame(*front.screen, *front.frame);
    session.xdotool("mouseup 1");
    EXPECT_TRUE(XSession::waitUntil([&] { return !overlayShown(); }, std::chrono::seconds(5)));
}

TEST_F(Capture, ClosingMainWindowDuringASelectionEndsTheProgram)
{
    session.xdotool("key F12");
    ASSERT_TRUE(waitForOverlay());
    session.run("wmctrl -i -c " + std::to_string(mainWindow));
    // Closing MainWindow must end the program, with exit status 0, even while the overlay is up.
    EXPECT_EQ(session.waitProgramExit(std::chrono::seconds(10)), std::optional<int>(0));
}
