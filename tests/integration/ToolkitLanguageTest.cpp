/*
 * Starts the program under an English C.UTF-8 locale with the widget probe preloaded, and the
 * probe writes one "kind, tab, text" line into a file for each widget it sees. The test clicks
 * toolbar buttons with xdotool to open the clear question and the save dialog, then types the name
 * of an existing file to reach the replace question. At each step shows() reads the probe file and
 * checks that the Chinese button and label texts appear and the English ones do not.
 */
#include "ProgramSession.h"
#include "ProgramWindows.h"
#include "WidgetProbe.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <gtest/gtest.h>


using namespace vornakel;
using namespace vornakel::testing;

namespace {

const std::string kMainTitle = "VornakelV1.2";
const std::string kSaveDialogTitle = "保存抓屏图片";

// Buttons as drawn from the left, separators left out.
constexpr std::size_t kMainButtons = 11;
// These indices count into the list that waitForToolbarButtons returns, which holds the 11 buttons
// in order from the left.
constexpr std::size_t kSaveButton = 5;  // "保存图片"
constexpr std::size_t kClearButton = 6; // "清除图片"

} // namespace

// The user's locale is English; the toolkit's own buttons and questions still speak Chinese.
TEST(ToolkitLanguage, StandardDialogsAndButtonsAreChineseUnderAnEnglishLocale)
{
    XSession session(withProgram());
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    const std::string probe = session.directory() + "/shown-texts";
    // LANGUAGE is cleared as well, so only LANG decides the locale the program sees.
    session.startProgram({"LANG=C.UTF-8", "LANGUAGE=", "LD_PRELOAD=" + preloads(session),
                          "VORNAKEL_WIDGET_PROBE=" + probe});
    const unsigned long mainWindow = session.waitForWindow(kMainTitle);
    ASSERT_NE(mainWindow, 0u);
    const auto buttons = waitForToolbarButtons(session, mainWindow, kMainButtons);
    ASSERT_EQ(buttons.size(), kMainButtons);

    // A question box: the clear command asks before it clears a screenshot.
    session.xdotool("key F10");
    // A screenshot counts as taken once a 1920 x 1080 child window shows up in the main window.
    // The clear command only asks its question when there is something to clear.
    ASSERT_TRUE(XSession::waitUntil([&] { return childWindowOfSize(session, mainWindow, 1920, 1080).has_value(); }))
        << "no screenshot was taken";
    click(session, buttons[kClearButton]);
    ASSERT_NE(session.waitForWindow("询问"), 0u);
    EXPECT_TRUE(XSession::waitUntil([&] { return shows(probe, "button", "确定") && shows(probe, "button", "取消"); }))
        << allShown(probe);
    // Each English text is checked both plain and with the ampersand that marks a keyboard
    // shortcut.
    EXPECT_FALSE(shows(probe, "button", "OK") || shows(probe, "button", "&OK") || shows(probe, "button", "Cancel") ||
                 shows(probe, "button", "&Cancel"));
    session.xdotool("key Escape");
    ASSERT_TRUE(session.waitForNoWindow("询问"));

    // The save dialog, and its question before it replaces a file.
    ASSERT_TRUE(writeWholeFile(session.programPath("截屏文件/exists.bmp"), std::vector<std::uint8_t>{'B', 'M'}));
    click(session, buttons[kSaveButton]);
    const unsigned long dialog = session.waitForWindow(kSaveDialogTitle);
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(XSession::waitUntil([&] { return shows(probe, "button", "保存(&S)") && shows(probe, "button", "取消"); }))
        << allShown(probe);
    EXPECT_FALSE(shows(probe, "button", "&Save") || shows(probe, "button", "Cancel"));
    EXPECT_TRUE(shows(probe, "label", "查找范围：") && shows(probe, "label", "文件名称(&N)：")) << allShown(probe);

    // The dialog must be active before the keys are sent, or they would land in another window.
    ASSERT_TRUE(waitUntilActive(session, dialog));
    // ctrl+a selects the current file name, so the typed name replaces it.
    session.xdotool("key ctrl+a");
    session.xdotool("type --delay 5 exists.bmp");
    session.xdotool("key Return");
    EXPECT_TRUE(XSession::waitUntil([&] {
        // Each probe record must stay on one line, so the expected label carries a backslash
        // followed by n where the message breaks its line.
        return shows(probe, "label", "exists.bmp 已存在。\\n您想要替换它吗？") && shows(probe, "button", "是(&Y)") &&
               shows(probe, "button", "否(&N)");
    })) << allShown(probe);
}
