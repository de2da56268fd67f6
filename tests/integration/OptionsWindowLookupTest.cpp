/*
 * Tests findWindow, which looks up a top-level window by class and title on the X display named in
 * DISPLAY. SessionDisplay points DISPLAY at an XSession for its scope. ForeignWindow makes a
 * window with chosen WM_CLASS and title properties over a separate xcb connection, and
 * waitForFoundWindow polls findWindow until a window appears or goes away. The first two tests
 * probe which property combinations match, with and without a window manager. The third drives the
 * real program through its menu to open OptionsWindow, then checks that only that window carries
 * the class and that closing it leaves nothing to find.
 */
#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "platform/WindowFinder.h"
#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <cstring>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

const std::string kClass = "(0^_^0)";
const std::string kTitle = "选项";

// findWindow connects through DISPLAY; point it at the session for the test's lifetime.
class SessionDisplay {
public:
    // Keeps any current DISPLAY so the destructor can put it back; setenv's third argument 1
    // overwrites an existing value.
    explicit SessionDisplay(const XSession& session)
    {
        if (const char* old = std::getenv("DISPLAY"))
            old_ = old;
        ::setenv("DISPLAY", session.display().c_str(), 1);
    }
    ~SessionDisplay()
    {
        if (old_.empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", old_.c_str(), 1);
    }

private:
    std::string old_;
};

// A window of "another program": made through a connection of the test's own.
class ForeignWindow {
public:
    // Chooses the title properties to set; an empty string leaves that property off, so a window
    // can carry only _NET_WM_NAME, only WM_NAME, or both.
    struct Title {
        std::string netWmName; // empty: not set
        std::string wmName;    // as UTF8_STRING, empty: not set
    };
    ForeignWindow(const XSession& session, const std::string& instance, const std::string& className,
                  const Title& title)
    {
        connection_ = xcb_connect(session.display().c_str(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // WM_CLASS holds instance and class as two NUL-terminated strings back to back; the
        // embedded '\0' characters stay in the std::string, so instance "a" and class "b" give 4
        // bytes.
        const std::string both = instance + '\0' + className + '\0';
        xcb_icccm_set_wm_class(connection_, window_, std::uint32_t(both.size()), both.data());
        if (!title.netWmName.empty())
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_NAME"),
                                atom("UTF8_STRING"), 8, std::uint32_t(title.netWmName.size()),
                                title.netWmName.data());
        if (!title.wmName.empty())
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, atom("UTF8_STRING"),
                                8, std::uint32_t(title.wmName.size()), title.wmName.data());
        // The sync round trip makes sure the server has handled the create, the properties and the
        // map before the constructor returns, so a lookup right after can already see the window.
        xcb_map_window(connection_, window_);
        xcb_aux_sync();
    }
    // Closing the connection makes the server destroy the window, so the window vanishes when the
    // object goes out of scope; the second test relies on this when it leaves its inner block.
    ~ForeignWindow() { xcb_disconnect(connection_); }
    std::uint32_t id() const { return window_; }

private:
    // Interns with only_if_exists 0, so a missing atom is created; a failed reply yields atom 0.
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name),
                                            nullptr);
        const xcb_atom_t result = reply ? reply->atom : 0;
        std::free(reply);
        return result;
    }
    // The input-focus request has a reply, and waiting for it means every earlier request on this
    // connection has been processed; the reply itself is freed unread.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};

// Polls for up to five seconds. Any nonzero expected waits for a match and 0 waits for the match
// to disappear; the last result is returned, so a wait for a window that timed out gives 0.
std::uint32_t waitForFoundWindow(std::uint32_t expected = 1)
{
    std::uint32_t found = 0;
    XSession::waitUntil(
        [&] {
            found = findWindow(kClass, kTitle);
            return expected == 0 ? found == 0 : found != 0;
        },
        std::chrono::seconds(5));
    return found;
}

// The menu of MainWindow's commands comes with the program's command tables.
bool programHasSettingsMenu()
{
    // Looks for the menu caption in the program binary in both UTF-8 and UTF-16LE, so either
    // encoding in the command tables counts as the menu being present.
    const auto bytes = readWholeFile(VORNAKEL_BINARY);
    const std::string binary(bytes.begin(), bytes.end());
    const std::string utf8 = "程序设置";
    const std::string utf16("\x0B\x7A\xCF\x5E\xBE\x8B\x6E\x7F", 8); // 程序设置 as UTF-16LE
    return binary.find(utf8) != std::string::npos || binary.find(utf16) != std::string::npos;
}

} // namespace

TEST(OptionsWindowLookup, FindsAWindowOfAnotherProgramByClassAndTitle)
{
    // Runs the same checks with openbox and without a window manager, the two lookup paths named
    // in the trace.
    for (const bool withWindowManager : {true, false}) {
        SCOPED_TRACE(withWindowManager ? "client list of openbox" : "window tree, no window manager");
        XSession session(XSession::Options{withWindowManager, false});
        SessionDisplay display(session);
        EXPECT_EQ(findWindow(kClass, kTitle), 0u);

        // Decoys: wrongTitle has the class but a trailing space in its title, and wrongClass's
        // instance only begins with kClass. byInstance matches by instance alone and must be the
        // one returned.
        ForeignWindow wrongTitle(session, kClass, kClass, {"选项 ", ""});
        ForeignWindow wrongClass(session, "(0^_^0)x", "Other", {kTitle, ""});
        ForeignWindow byInstance(session, kClass, "Other", {kTitle, ""});
        EXPECT_EQ(waitForFoundWindow(), byInstance.id());
    }
}

TEST(OptionsWindowLookup, MatchesTheClassPartAndTheOlderTitleProperty)
{
    XSession session;
    SessionDisplay display(session);
    {
        // Only the older WM_NAME is set, and kClass is in the class part, not the instance.
        ForeignWindow byClass(session, "someone", kClass, {"", kTitle});
        EXPECT_EQ(waitForFoundWindow(), byClass.id());
        // Its WM_NAME matches but its differing _NET_WM_NAME must take precedence, so the lookup
        // still returns byClass.
        ForeignWindow newerTitleWins(session, kClass, kClass, {"其他", kTitle});
        EXPECT_EQ(waitForFoundWindow(), byClass.id());
    }
    // Both windows were destroyed with their connections at the block's end; this confirms nothing
    // matches before xterm starts.
    EXPECT_EQ(waitForFoundWindow(0), 0u);
    // xterm writes its title only as COMPOUND_TEXT WM_NAME, its class given by -class.
    session.run("LC_ALL=C.UTF-8 xterm -class '(0^_^0)' -T 选项 -e sleep 60 >/dev/null 2>&1 &");
    const std::uint32_t xterm = waitForFoundWindow();
    EXPECT_NE(xterm, 0u);
    // xterm keeps "xterm" as the instance, so this match came through the class part and a
    // COMPOUND_TEXT title.
    EXPECT_NE(session.run("xprop -id " + std::to_string(xterm) + " WM_CLASS").output.find("\"xterm\", \"(0^_^0)\""),
              std::string::npos);
}

TEST(OptionsWindowLookup, TheProgramsOptionsWindowIsFoundFromOutside)
{
    if (!programHasSettingsMenu())
        GTEST_SKIP() << "MainWindow has no menu \"程序设置\" yet";
    XSession session(withProgram());
    SessionDisplay display(session);
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    session.startProgram();
    const unsigned long mainWindow = session.waitForWindow("VornakelV1.2");
    ASSERT_NE(mainWindow, 0u);
    // Before the menu is used, no window of the program matches.
    EXPECT_EQ(findWindow(kClass, kTitle), 0u);

    // "程序设置" is the third menu; "保存选项" follows "录音选项" and a separator.
    session.xdotool("mousemove 1919 1079 windowactivate --sync " + std::to_string(mainWindow));
    ASSERT_TRUE(waitUntilActive(session, mainWindow));
    session.xdotool("key --delay 150 alt Right Right Down");
    ASSERT_TRUE(waitForPopup(session)) << "the menu did not open";
    session.xdotool("key --delay 150 Down Return");
    const unsigned long options = session.waitForWindow(kTitle, std::chrono::seconds(10));
    ASSERT_NE(options, 0u) << "OptionsWindow did not open";

    // The regex escapes the parentheses and caret and is anchored, so only the exact class kClass
    // matches.
    const auto byClass = session.xdotool("search --class '^\\(0\\^_\\^0\\)$'").output;
    EXPECT_NE(byClass.find(std::to_string(options)), std::string::npos) << byClass;
    EXPECT_NE(session.run("xprop -id " + std::to_string(options) + " WM_CLASS").output.find(
                  "WM_CLASS(STRING) = \"(0^_^0)\", \"(0^_^0)\""),
              std::string::npos);
    EXPECT_EQ(findWindow(kClass, kTitle), options);
    EXPECT_EQ(session.run("xprop -id " + std::to_string(mainWindow) + " WM_CLASS").output.find("(0^_^0)"),
              std::string::npos)
        << "only OptionsWindow carries the class";

    // Closed by the window manager it writes no SaveSettings, and nothing is found any more.
    session.run("wmctrl -i -c " + std::to_string(options));
    EXPECT_EQ(waitForFoundWindow(0), 0u);
    EXPECT_EQ(readIniValue(session.programPath("config.ini"), "Save", "Method", "<none>"), "<none>");
}
