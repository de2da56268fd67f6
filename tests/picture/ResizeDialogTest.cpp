/*
 * Tests ResizeDialog on top of the editor fixture. It checks the sizes and ratio the dialog opens
 * with, and how the width, height and ratio boxes follow each other while the keep-aspect box is
 * checked. It also checks what OK does to the editor canvas and to the undo and redo records, and
 * which sizes are refused. The ratio lives in the global AspectRatio, which the tests read and
 * sometimes set directly.
 */
#include "EditorFixture.h"

#include "picture/ResizeDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vornakel;
using namespace vornakel::testkit;

namespace {

using Window = PictureProcessorWindow;

struct ResizeFixture : EditorFixture {
    std::unique_ptr<ResizeDialog> dialog;

    void openDialog(int w, int h)
    {
        // The previous dialog is destroyed first, before open replaces the window it was built on.
        dialog.reset();
        open(w, h);
        dialog = std::make_unique<ResizeDialog>(*window);
    }
    // Typing replaces the box's text key by key, as a user would after the box got the focus.
    void type(QLineEdit* box, const QString& text)
    {
        // The focus handler for the box runs first, as a real focus change would. Any box other
        // than width or height is taken to be the ratio box.
        if (box == dialog->widthBox())
            dialog->OnWidthBoxFocused();
        else if (box == dialog->heightBox())
            dialog->OnHeightBoxFocused();
        else
            dialog->OnRatioBoxFocused();
        QTest::keyClicks(box, text);
    }
};

} // namespace

TEST_F(ResizeFixture, OpensWithTheCanvasSizeAndItsRatio)
{
    openDialog(800, 600);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("图片处理器---调整大小"));
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->height(), 145);
    EXPECT_EQ(dialog->sizeGroup()->title(), QStringLiteral("新尺寸"));
    EXPECT_EQ(dialog->widthBox()->text(), QStringLiteral("800"));
    EXPECT_EQ(dialog->heightBox()->text(), QStringLiteral("600"));
    // The ratio box shows 800 / 600 to three decimals, while AspectRatio keeps the float quotient
    // 1.3333334.
    EXPECT_EQ(dialog->ratioBox()->text(), QStringLiteral("1.333"));
    EXPECT_EQ(AspectRatio, 1.3333334f);
    EXPECT_EQ(dialog->keepAspectCheckBox()->text(), QStringLiteral("保持外观比例"));
    EXPECT_TRUE(dialog->keepAspectCheckBox()->isChecked());
    EXPECT_TRUE(dialog->ratioBox()->isEnabled());
    // Opening gives the width box the focus flag and selects its whole text, so typing replaces
    // it.
    EXPECT_EQ(WidthBoxHasFocus, 1);
    EXPECT_EQ(HeightBoxHasFocus, 0);
    EXPECT_EQ(dialog->widthBox()->selectedText(), QStringLiteral("800"));
    EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("确 定"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("取 消"));
}

TEST_F(ResizeFixture, BoxesFollowEachOtherByTheRatio)
{
    openDialog(800, 600);
    // Typing a width sets the height from the ratio, and typing a height sets the width.
    type(dialog->widthBox(), QStringLiteral("400"));
    EXPECT_EQ(dialog->heightBox()->text(), QStringLiteral("300"));
    type(dialog->heightBox(), QStringLiteral("300"));
    EXPECT_EQ(dialog->widthBox()->text(), QStringLiteral("400"));

    // The same with the ratio as its three decimals give it.
    AspectRatio = 1.333f;
    type(dialog->widthBox(), QStringLiteral("400"));
    EXPECT_EQ(dialog->heightBox()->text(), QStringLiteral("300"));
    type(dialog->heightBox(), QStringLiteral("300"));
    EXPECT_EQ(dialog->widthBox()->text(), QStringLiteral("400"));

    // A typed ratio of 2 recomputes the height from the width, 800 / 2 = 400, and leaves the width
    // as it was.
    type(dialog->widthBox(), QStringLiteral("800"));
    type(dialog->ratioBox(), QStringLiteral("2"));
    EXPECT_EQ(AspectRatio, 2.0f);
    EXPECT_EQ(dialog->heightBox()->text(), QStringLiteral("400"));
    EXPECT_EQ(dialog->widthBox()->text(), QStringLiteral("800"));
}

TEST_F(ResizeFixture, UncheckedBoxDecouplesTheSizes)
{
    openDialog(800, 600);
    // Unchecking disables the ratio box; after that, each size box changes alone.
    QTest::mouseClick(dialog->keepAspectCheckBox(), Qt::LeftButton);
    EXPECT_FALSE(dialog->keepAspectCheckBox()->isChecked());
    EXPECT_FALSE(dialog->ratioBox()->isEnabled());
    type(dialog->widthBox(), QStringLiteral("1000"));
    EXPECT_EQ(dialog->heightBox()->text(), QStringLiteral("600"));
    type(dialog->heightBox(), QStringLiteral("10"));
    EXPECT_EQ(dialog->widthBox()->text(), QStringLiteral("1000"));

    // Checking it again recomputes nothing and keeps the ratio it had.
    QTest::mouseClick(dialog->keepAspectCheckBox(), Qt::LeftButton);
    EXPECT_TRUE(dialog->ratioBox()->isEnabled());
    EXPECT_EQ(dialog->widthBox()->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog->heightBox()->text(), QStringLiteral("10"));
    // Sizes typed while unchecked never touch AspectRatio, so it still holds 800 / 600.
    EXPECT_EQ(AspectRatio, 1.3333334f);
}

TEST_F(ResizeFixture, OkStretchesTheWholePictureAndUndoRestoresIt)
{
    openDialog(800, 600);
    // With the box fixed at 546 x 339, the 400 x 300 canvas ends up at (546 - 400) / 2 = 73 and
    // (339 - 300) / 2 = 19.5, truncated to 19.
    moveControl(*window->editorPictureBox(), {}, {}, 546, 339);
    type(dialog->widthBox(), QStringLiteral("400"));
    dialog->okButton()->click();
    EXPECT_EQ(canvasSize(), QSize(400, 300));
    EXPECT_EQ(editorCanvas().pos(), QPoint(73, 19));
    EXPECT_TRUE(editorCanvas().isVisibleTo(window.get()));
    // The expected result is the original drawn stretched into a 400 x 300 canvas.
    Canvas stretched;
    stretched.resize(400, 300);
    stretched.drawPicture(Picture::load(original), 0, 0, 400, 300);
    EXPECT_EQ(shown(), stretched.picture());
    // The size before the change goes to UndoSize and the size after goes to RedoSize, and the
    // change is flagged as a resize.
    EXPECT_EQ(UndoSize, (PictureSize{800, 600}));
    EXPECT_EQ(RedoSize, (PictureSize{400, 300}));
    EXPECT_EQ(LastChangeResized, 1);
    EXPECT_TRUE(undoEnabled());
    EXPECT_FALSE(redoEnabled());

    // Undo brings back both the 800 x 600 size and the original pixels, and redo brings back the
    // stretched picture.
    click(Window::kUndoButton);
    EXPECT_EQ(canvasSize(), QSize(800, 600));
    EXPECT_EQ(shown(), original);
    click(Window::kRedoButton);
    EXPECT_EQ(shown(), stretched.picture());
}

TEST_F(ResizeFixture, OkWithoutAChangeRecordsTheSameSize)
{
    openDialog(120, 80);
    // OK with unchanged boxes still counts as a resize. It records equal undo and redo sizes and
    // enables undo.
    dialog->okButton()->click();
    EXPECT_EQ(canvasSize(), QSize(120, 80));
    EXPECT_EQ(shown(), original);
    EXPECT_EQ(LastChangeResized, 1);
    EXPECT_EQ(UndoSize, RedoSize);
    EXPECT_TRUE(undoEnabled());
}

TEST_F(ResizeFixture, FractionsAreTruncated)
{
    openDialog(120, 80);
    // Unchecking keeps the typed height from rewriting the width. The fractions are then cut: 99.9
    // becomes 99 and 50.5 becomes 50.
    QTest::mouseClick(dialog->keepAspectCheckBox(), Qt::LeftButton);
    type(dialog->widthBox(), QStringLiteral("99.9"));
    type(dialog->heightBox(), QStringLiteral("50.5"));
    dialog->okButton()->click();
    EXPECT_EQ(canvasSize(), QSize(99, 50));
    EXPECT_EQ(RedoSize, (PictureSize{99, 50}));
}

TEST_F(ResizeFixture, BadSizesAreRefusedAndThePictureStays)
{
    // Each pair is a width, then a height. They cover empty and non-numeric text, a negative or
    // zero size, a width under 1 once truncated, an exponent too large for a double, nan, a side
    // of 32768, and an area of 10000 x 10000.
    const QString cases[][2] = {
        {"", "300"},    {"abc", "300"}, {"400", "-5"},    {"0", "300"},    {"0.5", "300"},
        {"400", "1e400"}, {"32768", "10"}, {"10000", "10000"}, {"nan", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c[0] + "x" + c[1]).toStdString());
        openDialog(80, 60);
        // The negative runs first, so there is a shown picture and an undo picture that must both
        // survive the refusal. The boxes are filled with setText, without calling the focus
        // handlers.
        click(Window::kNegativeButton);
        const BmpImage before = shown();
        const BmpImage undoBefore = UndoPicture;
        ScriptedResponder::clearShownMessages();
        dialog->widthBox()->setText(c[0]);
        dialog->heightBox()->setText(c[1]);
        dialog->okButton()->click();
        const auto messages = ScriptedResponder::shownMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].flags, 16);
        EXPECT_EQ(canvasSize(), QSize(80, 60));
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(UndoPicture, undoBefore);
        // A refused OK must not leave the change flagged as a resize.
        EXPECT_EQ(LastChangeResized, 0);
    }
}

// A picture beyond the limit for new sizes (it opened, so the program holds it) keeps its size and
// may shrink; only growing past both the limit and its own size is refused.
TEST_F(ResizeFixture, APictureBeyondTheNewSizeLimitCanKeepItsSize)
{
    // 10000 x 5001 = 50,010,000 pixels, which the static_assert confirms is over the dialog's
    // limit.
    constexpr int w = 10000, h = 5001;
    static_assert(double(w) * h > ResizeDialog::kMaxPixels);
    open(filledPicture(w, h, 0x5A));
    struct Case {
        const char* width;
        bool accepted;
    };
    // Each round builds a new dialog on the same window, so a size accepted in one round is the
    // starting size of the next. Unchecking the keep-aspect box keeps the height at 5001.
    for (const Case& c : {Case{"10000", true}, Case{"10001", false}, Case{"9000", true}}) {
        SCOPED_TRACE(c.width);
        const QSize before = canvasSize();
        ScriptedResponder::clearShownMessages();
        dialog = std::make_unique<ResizeDialog>(*window);
        QTest::mouseClick(dialog->keepAspectCheckBox(), Qt::LeftButton);
        type(dialog->widthBox(), QString::fromLatin1(c.width));
        dialog->okButton()->click();
        const auto messages = ScriptedResponder::shownMessages();
        if (c.accepted) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(canvasSize(), QSize(QString::fromLatin1(c.width).toInt(), h));
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // The refusal must quote 50010000, the picture's own pixel count of 10000 x 5001.
            EXPECT_TRUE(messages[0].text.contains(QStringLiteral("50010000"))) << messages[0].text.toStdString();
            EXPECT_EQ(canvasSize(), before);
        }
    }
}

TEST_F(ResizeFixture, ZeroOrBadRatiosDivideNothing)
{
    openDialog(800, 600);
    for (const QString& ratio : {QStringLiteral("0"), QStringLiteral("-2"), QStringLiteral("x")}) {
        SCOPED_TRACE(ratio.toStdString());
        // Clearing first makes the typed text the whole ratio. None of these values may change
        // AspectRatio or the height.
        dialog->ratioBox()->clear();
        type(dialog->ratioBox(), ratio);
        EXPECT_EQ(AspectRatio, 1.3333334f);
        EXPECT_EQ(dialog->heightBox()->text(), QStringLiteral("600"));
    }
    // A ratio of 0 left by nothing at all: the boxes do not follow.
    AspectRatio = 0.0f;
    type(dialog->widthBox(), QStringLiteral("500"));
    EXPECT_EQ(dialog->heightBox()->text(), QStringLiteral("600"));
}

TEST_F(EditorFixture, ResizeButtonOpensTheDialogWithoutAParent)
{
    open(64, 48);
    QWidget* parent = window.get();
    // The dialog runs modally. The callback records its parent and cancels, so the window keeps
    // its picture and undo stays disabled.
    ScriptedResponder::actOnNextModal([&parent](QWidget* w) {
        auto* dialog = qobject_cast<ResizeDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        parent = dialog->parentWidget();
        dialog->cancelButton()->click();
    });
    click(Window::kResizeButton);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(shown(), original);
    EXPECT_FALSE(undoEnabled());
}
