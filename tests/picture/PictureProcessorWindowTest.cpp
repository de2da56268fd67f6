/*
 * Drives PictureProcessorWindow through the shared fixture. It covers how the editor canvas is
 * centred and scrolled in its picture box, what the window takes from the main canvas when it is
 * built, and how it lays out after a resize. It also checks which toolbar actions the window
 * shows, and how commands behave with no picture or on close. Message boxes and modal runs are
 * recorded or acted on through ScriptedResponder.
 */
#include "EditorFixture.h"

#include "picture/pixels/Rotations.h"

#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

using namespace vornakel;
using namespace vornakel::testkit;

namespace {

using Window = PictureProcessorWindow;

// Expected results for one canvas size in a 546 x 339 box: the canvas position, the window's own
// scroll maximum and position (which may be negative), and, below, the bar values, which are
// clamped at 0.
struct CentringCase {
    int canvasWidth, canvasHeight;
    int left, top, hMaximum, vMaximum, hPosition, vPosition;
};

} // namespace

TEST_F(EditorFixture, CentringInA546By339BoxDropsHalfPixelsTowardZero)
{
    openBlank(2, 2);
    // Traced through the first two rows. The maximum is canvas minus box plus 3: 1024 - 546 + 3 =
    // 481 and 100 - 546 + 3 = -443. The offset is half the difference truncated toward zero: (339
    // - 768) / 2 = -214.5 gives -214, and (339 - 80) / 2 = 129.5 gives 129. The position is minus
    // the offset.
    const CentringCase cases[] = {
        {1024, 768, -239, -214, 481, 432, 239, 214},
        {100, 80, 223, 129, -443, -256, -223, -129},
        {546, 339, 0, 0, 3, 3, 0, 0},  // exactly as large as the box
        {547, 340, 0, 0, 4, 4, 0, 0},  // one pixel larger: -0.5 truncated to 0
    };
    moveControl(*window->editorPictureBox(), {}, {}, 546, 339);
    for (const CentringCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.canvasWidth) + "x" + std::to_string(c.canvasHeight));
        // Only the canvas size changes between cases; the box stays at 546 x 339 throughout.
        moveControl(editorCanvas(), {}, {}, c.canvasWidth, c.canvasHeight);
        window->CentreEditorCanvas();
        EXPECT_EQ(editorCanvas().pos(), QPoint(c.left, c.top));
        EXPECT_EQ(canvasSize(), QSize(c.canvasWidth, c.canvasHeight));
        EXPECT_EQ(window->hScrollMaximum(), c.hMaximum);
        EXPECT_EQ(window->vScrollMaximum(), c.vMaximum);
        EXPECT_EQ(window->hScrollPosition(), c.hPosition);
        EXPECT_EQ(window->vScrollPosition(), c.vPosition);
        // The bars themselves never go below 0.
        EXPECT_EQ(window->editorHScrollBar()->maximum(), std::max(c.hMaximum, 0));
        EXPECT_EQ(window->editorHScrollBar()->value(), std::max(c.hPosition, 0));
    }
}

TEST_F(EditorFixture, ScrollBarsMoveOnlyACanvasLargerThanTheBox)
{
    openBlank(2, 2);
    moveControl(*window->editorPictureBox(), {}, {}, 546, 339);

    // A width of 547 gives a horizontal maximum of 4, and a height of 1000 gives 1000 - 339 + 3 =
    // 664. Both values set below are therefore in range, and the canvas must move to minus each
    // value.
    moveControl(editorCanvas(), {}, {}, 547, 1000);
    window->CentreEditorCanvas();
    window->editorHScrollBar()->setValue(4);
    window->editorVScrollBar()->setValue(100);
    EXPECT_EQ(editorCanvas().pos(), QPoint(-4, -100));
    EXPECT_EQ(window->editorHScrollBar()->maximum(), 4);

    // Exactly as wide as the box: the horizontal bar leaves the canvas where it is.
    moveControl(editorCanvas(), {}, {}, 546, 1000);
    window->CentreEditorCanvas();
    window->editorHScrollBar()->setValue(3);
    EXPECT_EQ(editorCanvas().x(), 0);
}

TEST_F(EditorFixture, CreationTakesMainCanvasOnlyFromThreeByThree)
{
    struct Case {
        int w, h;
        bool takesPicture;
    };
    for (const Case c : {Case{2, 2, false}, Case{2, 100, false}, Case{100, 2, false}, Case{3, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Leftover state from an earlier edit, so the test can see the window clear or replace
        // each of these when it is built.
        UndoPicture = patternPicture(5, 5, 99);
        RedoPicture = patternPicture(5, 5, 98);
        LastChangeResized = 1;
        open(c.w, c.h);
        EXPECT_EQ(canvasSize(), QSize(c.w, c.h));
        EXPECT_EQ(LastChangeResized, 0);
        EXPECT_TRUE(RedoPicture.empty());
        EXPECT_FALSE(undoEnabled());
        EXPECT_FALSE(redoEnabled());
        // Below 3 pixels on either side, the window keeps a blank editor canvas of the main
        // canvas's size and no undo picture. From 3 x 3 upward, it copies the picture and keeps it
        // as the undo picture. In both cases redo is emptied and LastChangeResized is reset.
        if (c.takesPicture) {
            EXPECT_EQ(UndoPicture, original);
            EXPECT_EQ(shown(), original);
        } else {
            EXPECT_TRUE(UndoPicture.empty());
            EXPECT_EQ(shown(), filledPicture(c.w, c.h, 0xFF)) << "not blank";
        }
        // Box from the 800 x 570 form, canvas centred in it.
        EXPECT_EQ(window->editorPictureBox()->geometry(), QRect(0, 38, 784, 516));
        // The 784 x 516 box has its centre at 392, 258. For 3 x 3 this gives int(390.5) = 390 and
        // int(256.5) = 256; for 2 x 100 it gives 391 and 208.
        EXPECT_EQ(editorCanvas().pos(), QPoint(int(392 - c.w / 2.0), int(258 - c.h / 2.0)));
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    }
}

TEST_F(EditorFixture, ResizeLaysOutBoxAndBarsAndRecentres)
{
    open(1024, 768);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vornakel---图片处理器"));
    // Drawn while the window was still hidden, larger than the canvas of the form.
    EXPECT_EQ(shown(), original);
    // Leaving the maximised state and resizing to 900 x 700, with OnEditorResized called directly,
    // is what the layout below follows.
    window->setWindowState(Qt::WindowNoState);
    window->resize(900, 700);
    window->OnEditorResized();
    // The box is the window less 16 in width for the vertical bar, and less 38 at the top and 16
    // at the bottom for the horizontal bar: 884 x 646.
    EXPECT_EQ(window->editorPictureBox()->geometry(), QRect(0, 38, 884, 646));
    EXPECT_EQ(window->editorHScrollBar()->geometry(), QRect(0, 684, 884, 16));
    EXPECT_EQ(window->editorVScrollBar()->geometry(), QRect(884, 38, 16, 646));
    // The canvas is centred: (884 - 1024) / 2 = -70 and (646 - 768) / 2 = -61. The maximum is 1024
    // - 884 + 3 = 143, and the bar values are minus the canvas position.
    EXPECT_EQ(editorCanvas().pos(), QPoint(-70, -61));
    EXPECT_EQ(window->hScrollMaximum(), 143);
    EXPECT_EQ(window->editorHScrollBar()->value(), 70);
    EXPECT_EQ(window->editorVScrollBar()->value(), 61);
    EXPECT_TRUE(window->editorPictureBox()->isVisibleTo(window.get()));
}

TEST_F(EditorFixture, ToolbarButtonsAsLoaded)
{
    openBlank(2, 2);
    struct Button {
        const char* caption;
        const char* tooltip;
        bool enabled;
    };
    // Entries are in editorButton index order, and a null caption marks a separator. Only undo and
    // redo start disabled.
    const Button expected[] = {
        {"打开", "打开一幅图片", true},   {"另存为", "图片另存为", true},     {nullptr, nullptr, true},
        {"撤消", "撤消", false},          {"重做", "重做", false},             {nullptr, nullptr, true},
        {"调整大小", "调整图片大小", true}, {"旋转", "旋转图片", true},         {"翻转", "翻转图片", true},
        {nullptr, nullptr, true},         {"底片", "底片效果", true},           {"饱和度", "饱和度调整", true},
        {"亮度", "亮度调整", true},       {"对比度", "对比度调整", true},       {nullptr, nullptr, true},
        {"退出", "退出图片处理器", true},
    };
    ASSERT_EQ(window->editorToolbar()->actions().size(), Window::kButtonCount);
    for (int i = 0; i < Window::kButtonCount; ++i) {
        SCOPED_TRACE(i);
        QAction* action = window->editorButton(i);
        if (!expected[i].caption) {
            EXPECT_TRUE(action->isSeparator());
            continue;
        }
        EXPECT_EQ(action->text(), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(expected[i].tooltip));
        EXPECT_EQ(action->isEnabled(), expected[i].enabled);
    }
    // The saturation action sits on a tool button with a split popup, and the channel menu must
    // hold its three items in this order.
    EXPECT_EQ(window->saturationButton()->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(window->saturationButton()->defaultAction(), window->editorButton(Window::kSaturationButton));
    EXPECT_EQ(window->channelMenu()->title(), QStringLiteral("基色调整"));
    QStringList items;
    for (QAction* item : window->channelMenu()->actions())
        items << item->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("红色调整"), QStringLiteral("绿色调整"), QStringLiteral("蓝色调整")}));
}

TEST_F(EditorFixture, CommandsWithoutAPictureOnlyTellTheUser)
{
    openBlank(2, 2);
    const QString message = QStringLiteral("没有需要处理的图片,请先打开一幅图片！");
    // By the table above, these indexes are every command other than open, undo, redo and exit.
    // Each must show exactly one message, with flags 64 and no title, instead of going on to its
    // own dialog.
    for (int index : {1, 6, 7, 8, 10, 11, 12, 13}) {
        SCOPED_TRACE(index);
        ScriptedResponder::clearShownMessages();
        click(index); // would block in a modal dialog if the test let it through
        const auto shownMessages = ScriptedResponder::shownMessages();
        ASSERT_EQ(shownMessages.size(), 1u);
        EXPECT_EQ(shownMessages[0].text, message);
        EXPECT_EQ(shownMessages[0].flags, 64);
        EXPECT_TRUE(shownMessages[0].title.isEmpty());
    }
    ScriptedResponder::clearShownMessages();
    // The drop-down of the saturation button is refused in the same way and leaves its menu
    // hidden. Neither it nor the commands above change the canvas size or the undo state.
    window->OnEditorToolbarDropDown();
    EXPECT_EQ(ScriptedResponder::shownMessages().size(), 1u);
    EXPECT_FALSE(window->channelMenu()->isVisible());
    EXPECT_EQ(canvasSize(), QSize(2, 2));
    EXPECT_TRUE(UndoPicture.empty());
    EXPECT_FALSE(undoEnabled());
    EXPECT_FALSE(redoEnabled());

    // A thin canvas counts as a picture: the negative runs on it.
    ScriptedResponder::clearShownMessages();
    // Only one side is under 3 here, yet the negative runs and enables undo. The no-picture check
    // is therefore not the 3 x 3 rule the window applies when it is created.
    openBlank(2, 100);
    click(Window::kNegativeButton);
    EXPECT_TRUE(ScriptedResponder::shownMessages().empty());
    EXPECT_EQ(shown(), filledPicture(2, 100, 0x00));
    EXPECT_TRUE(undoEnabled());
}

TEST_F(EditorFixture, CloseEndsTheModalRunWithoutAQuestion)
{
    open(20, 10);
    // The callback is handed the modal widget, here the window itself, and triggers its close
    // action. runModal must then return with the window hidden and no question shown.
    ScriptedResponder::actOnNextModal([](QWidget* w) {
        static_cast<Window*>(w)->editorButton(Window::kCloseButton)->trigger();
    });
    runModal(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(ScriptedResponder::shownMessages().empty());
}
