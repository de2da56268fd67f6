/*
 * Tests GlobalHotkeys and foregroundWindowRect against a private Xvfb. A hot key registered on a
 * display turns each matching key press sent by xdotool into a message passed to a hook, and
 * Received records those messages in order. waitForMessages processes Qt events while polling, so
 * queued hook calls get to run. A display with no server makes every call give zero, false or an
 * empty rectangle.
 */
#include "tests/support/ClientWindows.h"

#include "platform/ActiveWindow.h"
#include "platform/GlobalHotkeys.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <regex>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

constexpr int kF10 = 0x79;
constexpr int kF12 = 0x7B;

// Collects (message, id) pairs in arrival order; the hook answers 1 to every message.
struct Received {
    std::vector<std::pair<unsigned, quintptr>> messages;
    GlobalHotkeys::MessageHook hook()
    {
        return [this](QWidget*, unsigned message, quintptr id, qintptr) {
            messages.emplace_back(message, id);
            return 1;
        };
    }
};

// True once at least count messages have arrived; gives up after 5 s.
bool waitForMessages(const Received& received, std::size_t count)
{
    return XSession::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return received.messages.size() >= count;
        },
        std::chrono::seconds(5));
}

} // namespace

TEST(GlobalHotkeys, PressesBecomeMessagesWithTheIdAlsoWithNumLockAndCapsLockOn)
{
    XSession session(XSession::Options{.withWindowManager = false});
    GlobalHotkeys hotkeys(session.display().c_str());
    ASSERT_TRUE(hotkeys.connected());
    QWidget* owner = reinterpret_cast<QWidget*>(0x1);
    Received received;
    hotkeys.hookMessage(owner, kHotkeyMessage, received.hook());
    // Each registration gets its own positive id, which the hook receives with every press of that
    // key.
    const int f10 = hotkeys.registerHotkey(owner, 0, kF10);
    const int f12 = hotkeys.registerHotkey(owner, 0, kF12);
    ASSERT_GT(f10, 0);
    ASSERT_GT(f12, 0);
    EXPECT_NE(f10, f12);

    session.xdotool("key F12");
    ASSERT_TRUE(waitForMessages(received, 1));
    // F10 is pressed once with Num Lock toggled on and once with Caps Lock on. Exactly two more
    // messages must come, so the lock modifiers must not stop the match.
    session.xdotool("key Num_Lock key F10 key Num_Lock key Caps_Lock key F10 key Caps_Lock");
    ASSERT_TRUE(waitForMessages(received, 3));
    session.xdotool("key ctrl+F10"); // another modifier: not this hot key
    // An absent message gives nothing to wait for, so a fixed 200 ms pause follows, then pending
    // events are processed before comparing.
    XSession::sleepMs(200);
    QCoreApplication::processEvents();
    const std::vector<std::pair<unsigned, quintptr>> expected = {
        {kHotkeyMessage, quintptr(f12)}, {kHotkeyMessage, quintptr(f10)}, {kHotkeyMessage, quintptr(f10)}};
    // Exactly three messages: the ctrl+F10 press added none.
    EXPECT_EQ(received.messages, expected);
}

TEST(GlobalHotkeys, AKeyHeldByAnotherClientIsRefusedUntilItIsReleased)
{
    XSession session(XSession::Options{.withWindowManager = false});
    QWidget* owner = reinterpret_cast<QWidget*>(0x1);
    GlobalHotkeys first(session.display().c_str());
    GlobalHotkeys second(session.display().c_str());
    Received firstReceived, secondReceived;
    first.hookMessage(owner, kHotkeyMessage, firstReceived.hook());
    second.hookMessage(owner, kHotkeyMessage, secondReceived.hook());

    const int held = first.registerHotkey(owner, 0, kF10);
    ASSERT_GT(held, 0);
    // The second connection gets 0 for a key the first one holds, and must stay usable afterwards.
    EXPECT_EQ(second.registerHotkey(owner, 0, kF10), 0) << "BadAccess is a refusal, not a crash";
    session.xdotool("key F10");
    ASSERT_TRUE(waitForMessages(firstReceived, 1));
    EXPECT_TRUE(secondReceived.messages.empty());

    // Unregistering under an owner other than the one that registered fails and leaves the key
    // held.
    EXPECT_FALSE(first.unregisterHotkey(reinterpret_cast<QWidget*>(0x2), held)) << "another window's id";
    EXPECT_TRUE(first.unregisterHotkey(owner, held));
    const int taken = second.registerHotkey(owner, 0, kF10);
    ASSERT_GT(taken, 0) << "free again after the release";
    session.xdotool("key F10");
    ASSERT_TRUE(waitForMessages(secondReceived, 1));
    EXPECT_EQ(secondReceived.messages[0].second, quintptr(taken));
    // Having released the key, the first connection received nothing more.
    EXPECT_EQ(firstReceived.messages.size(), 1u);
}

TEST(GlobalHotkeys, WithoutADisplayNothingRegistersAndNothingFails)
{
    // The tests expect no server on this display.
    GlobalHotkeys hotkeys(":9999");
    EXPECT_FALSE(hotkeys.connected());
    EXPECT_EQ(hotkeys.registerHotkey(nullptr, 0, kF10), 0);
    EXPECT_FALSE(hotkeys.unregisterHotkey(nullptr, 1));
    EXPECT_EQ(foregroundWindowRect(":9999"), WindowRect{});
}

TEST(ActiveWindow, RectangleIncludesTheFrameAndAGoneWindowGivesZeros)
{
    XSession session;
    const unsigned long logo = startLogoWindow(session, "300x200+400+300");
    ASSERT_NE(logo, 0u);
    session.xdotool("windowactivate --sync " + std::to_string(logo));
    // Waits until xdotool reports the logo window as active, since activation is asynchronous.
    ASSERT_TRUE(XSession::waitUntil([&] {
        return session.xdotool("getactivewindow").output.find(std::to_string(logo)) == 0;
    }));
    const auto client = session.windowGeometry(logo);
    ASSERT_TRUE(client);
    const std::string extents = session.run("xprop -id " + std::to_string(logo) + " _NET_FRAME_EXTENTS").output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(extents, m, std::regex(R"((\d+), (\d+), (\d+), (\d+))"))) << extents;
    // _NET_FRAME_EXTENTS lists left, right, top, bottom.
    const int left = std::stoi(m[1]), right = std::stoi(m[2]), top = std::stoi(m[3]), bottom = std::stoi(m[4]);
    // The frame spans from the client origin minus the left and top borders to the client's far
    // edges plus the right and bottom borders. A client at 400,300 sized 300x200 with borders
    // 1,1,20,1 gives 399,280 to 701,501.
    const WindowRect expected{client->x - left, client->y - top, client->x + client->width + right,
                              client->y + client->height + bottom};
    EXPECT_EQ(foregroundWindowRect(session.display().c_str()), expected);
    EXPECT_EQ(expected.right - expected.left, 300 + left + right);

    // openbox may still name the destroyed window as the active one.
    session.run("xprop -root -f _NET_ACTIVE_WINDOW 32a -set _NET_ACTIVE_WINDOW 0x7fffff0");
    // The active-window property was set by hand just before, so the result does not depend on
    // when openbox updates it.
    session.run("xdotool windowkill " + std::to_string(logo));
    EXPECT_EQ(foregroundWindowRect(session.display().c_str()), WindowRect{});
}
