/*
 * Tests how MainWindow's menus and toolbar are built and where their commands lead. Menu and
 * toolbar layouts are compared entry by entry. Commands that leave this window are caught by
 * putting recording lambdas into mainCommandHooks(). Message boxes and modal windows are answered
 * or inspected through ScriptedResponder instead of being shown. Save, clear and about are driven
 * both through OnMainToolbarClick with a toolbar index and by triggering menu actions, because the
 * two paths apply different checks.
 */
#include "AppFixture.h"

#include "app/AboutWindow.h"
#include "platform/Dialogs.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolBar>

using namespace vornakel;
using namespace vornakel::testkit;

namespace {

// Texts the shown messages are compared with: the toolbar save's refusal on an empty canvas, and
// the question asked before clearing.
const QString kNothingToSave = QStringLiteral("没找到需要保存的图片！");
const QString kClearQuestion = QStringLiteral("确定要清除当前的图片吗？");

// Finds a top-level menu by its exact title, or returns nullptr when no title matches.
QMenu* menuTitled(MainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

// Visible entries of a menu, "-" for separators.
QStringList visibleEntries(QMenu& menu)
{
    QStringList entries;
    for (QAction* action : menu.actions())
        if (action->isVisible())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// The named menu must exist, because menuTitled's result is dereferenced without a check; only a
// missing item gives nullptr.
QAction* menuItem(MainWindow& window, const QString& menu, const QString& item)
{
    for (QAction* action : menuTitled(window, menu)->actions())
        if (action->text() == item)
            return action;
    return nullptr;
}

} // namespace

using MainCommands = AppFixture;

TEST_F(MainCommands, MenusHoldTheirItemsAndHideTheAdvancedOptions)
{
    QStringList titles;
    for (QAction* action : window->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"捕获操作", "图片操作", "程序设置", "帮助"}));
    EXPECT_EQ(visibleEntries(*menuTitled(*window, "捕获操作")),
              QStringList({"开始录象", "播放录象", "-", "全屏截图", "窗口截图", "选取截图", "-", "退出程序"}));
    EXPECT_EQ(visibleEntries(*menuTitled(*window, "图片操作")), QStringList({"图片处理", "-", "保存图片", "清除图片"}));
    EXPECT_EQ(visibleEntries(*menuTitled(*window, "程序设置")),
              QStringList({"录音选项", "-", "保存选项", "-", "热键选项"}));
    // Seven actions while five are visible, because one separator and one item stay hidden.
    EXPECT_EQ(menuTitled(*window, "程序设置")->actions().size(), 7) << "the hidden separator and item exist";
    EXPECT_EQ(visibleEntries(*menuTitled(*window, "帮助")), QStringList({"关于"}));
}

TEST_F(MainCommands, ToolbarHasSixteenButtonsWithSeparatorsCounted)
{
    const QList<QAction*> buttons = window->mainToolbar()->actions();
    ASSERT_EQ(buttons.size(), 16);
    // Separators sit at indices 2, 6, 9, 11 and 13 and count toward the indices OnMainToolbarClick
    // takes.
    const char* captions[16] = {"开始录象", "播放录象", nullptr, "全屏截图", "窗口截图", "自由截图", nullptr, "保存图片",
                                "清除图片", nullptr,    "图片处理", nullptr,    "选项",     nullptr,    "关于",     "退出"};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(buttons[i]->isSeparator(), captions[i] == nullptr) << i;
        if (captions[i]) {
            EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(captions[i])) << i;
            EXPECT_FALSE(buttons[i]->icon().isNull()) << i;
            EXPECT_TRUE(buttons[i]->isEnabled()) << i;
        }
    }
    EXPECT_EQ(buttons[0]->toolTip(), "开始屏幕录象");
    EXPECT_EQ(buttons[5]->toolTip(), "指定范围截图");
    EXPECT_EQ(buttons[10]->toolTip(), "打开图片处理器");
    EXPECT_EQ(buttons[15]->toolTip(), "退出本程序");
}

TEST_F(MainCommands, ToolbarAndMenusReachTheOtherSubsystemsThroughTheirHooks)
{
    QStringList calls;
    MainCommandHooks& hooks = mainCommandHooks();
    hooks.startRecording = [&] { calls << "start"; };
    hooks.chooseAndRunRecording = [&] { calls << "choose"; };
    hooks.playRecording = [&] { calls << "play"; };
    hooks.audioOptions = [&] { calls << "audio"; };
    hooks.openPictureProcessor = [&] { calls << "processor"; };
    hooks.stopRecording = [&] { calls << "stop"; };
    hooks.openOptionsWindow = [&](bool modal, std::optional<int> tab) {
        calls << QStringLiteral("options %1 %2").arg(modal).arg(tab ? QString::number(*tab) : "-");
    };
    // Of these indices only 0, 1, 10 and 12 reach hooks; the separators and the out-of-range 16
    // and -1 call nothing, so the trace opens with start, choose, processor and a modal options
    // window with no tab.
    for (int index : {0, 1, 2, 6, 9, 10, 11, 12, 13, 16, -1})
        OnMainToolbarClick(index);
    for (const char* item : {"开始录象", "播放录象"})
        menuItem(*window, "捕获操作", item)->trigger();
    menuItem(*window, "图片操作", "图片处理")->trigger();
    for (const char* item : {"录音选项", "保存选项", "热键选项", "高级选项"})
        menuItem(*window, "程序设置", item)->trigger();
    emit window->activated();
    // The menu calls follow in trigger order: the option items open the options window non-modal
    // at tabs 0, 1 and 2, the last being the hidden item, and activating the window stops a
    // recording.
    EXPECT_EQ(calls, QStringList({"start", "choose", "processor", "options 1 -", "start", "play", "processor", "audio",
                                  "options 0 0", "options 0 1", "options 0 2", "stop"}));
}

TEST_F(MainCommands, SaveButtonRefusesAnEmptyCanvasButTheMenuItemDoesNotTest)
{
    int saves = 0;
    mainCommandHooks().savePictureAs = [&](QWidget& w, Canvas& canvas) {
        EXPECT_EQ(&w, window.get());
        EXPECT_EQ(&canvas, window->mainCanvas());
        ++saves;
    };
    // A 2 by 2 canvas fails the toolbar's save test, so a message is shown and the hook is not
    // called.
    moveControl(*window->mainCanvas(), 0, 0, 2, 2);
    OnMainToolbarClick(7);
    ASSERT_EQ(ScriptedResponder::shownMessages().size(), 1u);
    EXPECT_EQ(ScriptedResponder::shownMessages()[0].text, kNothingToSave);
    EXPECT_EQ(ScriptedResponder::shownMessages()[0].flags, 64);
    EXPECT_EQ(saves, 0);

    // The menu item calls the save hook without any size test.
    menuItem(*window, "图片操作", "保存图片")->trigger();
    EXPECT_EQ(saves, 1);

    // A thin capture passes the save test (width or height above 2)...
    setCanvasPicture(1, 50);
    OnMainToolbarClick(7);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(ScriptedResponder::shownMessages().size(), 1u);
}

TEST_F(MainCommands, ClearAsksAndOnlyOkEmptiesTheCanvas)
{
    // ...but not the clear test: nothing is asked and nothing changes.
    setCanvasPicture(1, 50);
    // A 1 by 50 picture fails the clear test, so ClearPicture asks nothing and the canvas keeps
    // its size.
    ClearPicture();
    EXPECT_TRUE(ScriptedResponder::shownMessages().empty());
    EXPECT_EQ(window->mainCanvas()->size(), QSize(1, 50));

    const BmpImage picture = setCanvasPicture(900, 600);
    // The scroll ranges are set for the large picture first, so the check after clearing shows
    // that clearing leaves them as they were.
    window->SetMainScrollRanges();
    const int hMaximum = window->hScrollMaximum(), vMaximum = window->vScrollMaximum();
    // The next message box answers Cancel; its text, title and flags are checked, and the picture
    // must survive.
    ScriptedResponder::answerNextMessageBox(kMessageCancel);
    OnMainToolbarClick(8);
    ASSERT_EQ(ScriptedResponder::shownMessages().size(), 1u);
    EXPECT_EQ(ScriptedResponder::shownMessages()[0].text, kClearQuestion);
    EXPECT_EQ(ScriptedResponder::shownMessages()[0].title, "询问");
    EXPECT_EQ(ScriptedResponder::shownMessages()[0].flags, 33);
    EXPECT_EQ(window->mainCanvas()->picture(), picture) << "Cancel keeps the picture";

    ScriptedResponder::answerNextMessageBox(kMessageOk);
    menuItem(*window, "图片操作", "清除图片")->trigger();
    EXPECT_EQ(window->mainCanvas()->geometry(), QRect(0, 0, 2, 2));
    const BmpImage cleared = window->mainCanvas()->picture();
    auto view = parseBmp24(cleared);
    ASSERT_TRUE(view);
    // A 2-pixel row holds 6 colour bytes, so these loops cover every pixel of the cleared 2 by 2
    // canvas and skip the row padding.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(view->rowFromTop(std::uint32_t(y))[x], 0xFF) << "drawings erased";
    EXPECT_EQ(window->hScrollMaximum(), hMaximum) << "scroll maxima stay";
    EXPECT_EQ(window->vScrollMaximum(), vMaximum);
}

TEST_F(MainCommands, AboutWindowShowsItsNineLabelsInItsFrame)
{
    bool seen = false;
    // Runs when the about window is shown modally, checks its layout and accepts it so that the
    // toolbar click returns; seen proves that it ran.
    ScriptedResponder::actOnNextModal([&](QWidget* shown) {
        auto* about = qobject_cast<AboutWindow*>(shown);
        ASSERT_NE(about, nullptr);
        seen = true;
        EXPECT_EQ(about->windowTitle(), "关于");
        EXPECT_EQ(about->parentWidget(), nullptr);
        EXPECT_EQ(about->size(), QSize(314, 251));
        const QList<QLabel*> labels = about->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 9);
        EXPECT_EQ(labels[0]->text(), "使用说明");
        EXPECT_EQ(labels[0]->geometry(), QRect(114, 13, 56, 24));
        EXPECT_EQ(labels[3]->text(), "终止录像：在任务栏中激活本程序或按下快捷键“F5”");
        EXPECT_EQ(labels[3]->geometry(), QRect(10, 77, 288, 16));
        EXPECT_EQ(labels[8]->text(), "自由截图-------F12");
        EXPECT_EQ(labels[8]->geometry(), QRect(10, 164, 116, 16));
        EXPECT_EQ(labels[8]->parentWidget()->geometry(), QRect(2, -5, 302, 229));
        about->accept();
    });
    // Index 14 is the about button.
    OnMainToolbarClick(14);
    EXPECT_TRUE(seen);
}
