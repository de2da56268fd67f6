/*
 * Drives AdjustDialog directly through AdjustFixture. The fixture opens a picture in the editor
 * window and builds the dialog on it, choosing the page through the global AdjustMode. The tests
 * check how the before and after canvases fit and centre the picture, and the captions and
 * controls on each page. They also check how slider moves, flips and quarter turns rebuild the
 * after preview, and the globals these leave behind: WorkingPicture, FlipHorizontal, FlipVertical
 * and PreviewAngle. The last two tests go through the window instead: ScriptedResponder acts on
 * the modal dialog while it is shown, and the checks run after it closes.
 */
#include "EditorFixture.h"

#include "picture/AdjustDialog.h"
#include "picture/pixels/ColourRoutines.h"
#include "picture/pixels/Rotations.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

using namespace vornakel;
using namespace vornakel::testkit;

namespace {

using Window = PictureProcessorWindow;

// Keeps the dialog beside the EditorFixture window so each test can rebuild it; the unique_ptr
// lets reset() destroy the old dialog at a chosen point.
struct AdjustFixture : EditorFixture {
    std::unique_ptr<AdjustDialog> dialog;

    // The dialog is a child of the window: it goes first.
    void openPicture(int w, int h)
    {
        dialog.reset();
        open(w, h);
    }
    // The old dialog goes first, and AdjustMode must be set before construction because the dialog
    // opens on that page, as FormCaptionsPagesAndControls checks through tabs()->currentIndex().
    void openDialog(int mode)
    {
        dialog.reset();
        AdjustMode = mode;
        dialog = std::make_unique<AdjustDialog>(*window);
    }
    // Both accessors dereference canvases of the current dialog, so they are usable only after
    // openDialog.
    Canvas& before() const { return *dialog->beforeCanvas(); }
    Canvas& after() const { return *dialog->afterCanvas(); }
};

} // namespace

TEST_F(AdjustFixture, PreviewFitsThePictureAndCentresItInItsBox)
{
    struct Case {
        int w, h;
        QRect expected;
    };
    // Traces with a 160-pixel area at offset 2: 1024x768 scales to 160x120 at y = 2 + (160-120)/2
    // = 22. For 1366x768, 768*160/1366 = 89.96 truncates to 89, so y = 2 + 71/2 = 37. 50x30 scales
    // up to 160x96 at y = 34. 161x160 gives 159 rows at y = 2 + 1/2 = 2. For 1000x3, 0.48
    // truncates to 0, is held at 1 row, and y = 2 + 159/2 = 81.
    const Case cases[] = {
        {1024, 768, QRect(2, 22, 160, 120)}, {768, 1024, QRect(22, 2, 120, 160)},
        {1366, 768, QRect(2, 37, 160, 89)},  {50, 30, QRect(2, 34, 160, 96)},
        {161, 160, QRect(2, 2, 160, 159)},   {300, 300, QRect(2, 2, 160, 160)},
        {1000, 3, QRect(2, 81, 160, 1)}, // the fit gives 0: one row stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        openPicture(c.w, c.h);
        // A colour page is used because the rotate page lays both canvases out as a full square
        // instead.
        openDialog(AdjustDialog::kBrightnessPage);
        EXPECT_EQ(before().geometry(), c.expected);
        EXPECT_EQ(after().geometry(), c.expected);
        // Both show the same picture, scaled to their size.
        EXPECT_EQ(before().picture(), after().picture());
    }
}

TEST_F(AdjustFixture, RotatePageKeepsBothCanvasesSquare)
{
    open(1024, 768);
    openDialog(AdjustDialog::kRotatePage);
    EXPECT_EQ(before().geometry(), QRect(0, 0, 160, 160));
    EXPECT_EQ(after().geometry(), QRect(0, 0, 160, 160));
    EXPECT_EQ(before().picture(), after().picture());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("图片处理器---旋转"));
    // The picture keeps its proportions: a white band above and below it.
    const QImage shown = before().composedImage();
    // 1024x768 in the 160 square takes 120 rows centred, leaving rows 0 to 19 and 140 to 159
    // white, so rows 5 and 154 fall in the two bands.
    EXPECT_EQ(shown.pixel(80, 5), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(80, 154), qRgb(255, 255, 255));
    // A turn keeps the canvas square.
    dialog->rotateRightButton()->click();
    EXPECT_EQ(after().geometry(), QRect(0, 0, 160, 160));
}

TEST_F(AdjustFixture, FormCaptionsPagesAndControls)
{
    open(64, 48);
    const char* captions[] = {"图片处理器---饱和度调整", "图片处理器---亮度调整", "图片处理器---对比度调整",
                              "图片处理器---翻转",       "图片处理器---旋转",     "图片处理器---红色调整",
                              "图片处理器---绿色调整",   "图片处理器---蓝色调整"};
    const char* groups[] = {"饱和度", "亮度", "对比度", "翻转", "旋转", "基色调整(红色)", "基色调整(绿色)", "基色调整(蓝色)"};
    // The mode is the tab index and the index into both string arrays, so the arrays must follow
    // page order from 0 to kPageCount-1.
    for (int mode = 0; mode < AdjustDialog::kPageCount; ++mode) {
        SCOPED_TRACE(mode);
        openDialog(mode);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(captions[mode]));
        EXPECT_EQ(dialog->tabs()->currentIndex(), mode);
        EXPECT_EQ(dialog->tabs()->tabText(mode), QString::number(mode));
        EXPECT_EQ(dialog->pageGroup(mode)->title(), QString::fromUtf8(groups[mode]));
        // The if skips pages where slider() gives null; every slider runs 0 to 200, with 100 as
        // the neutral point shown as amount 0.
        if (QSlider* slider = dialog->slider(mode)) {
            EXPECT_EQ(slider->minimum(), 0);
            EXPECT_EQ(slider->maximum(), 200);
            EXPECT_EQ(slider->value(), 100);
            EXPECT_EQ(dialog->amountLabel(mode)->text(), QStringLiteral("0"));
        }
    }
    EXPECT_EQ(dialog->tabs()->count(), 8);
    EXPECT_EQ(dialog->previewGroup()->title(), QStringLiteral("预览"));
    EXPECT_EQ(dialog->afterLabel()->text(), QStringLiteral("之后"));
    EXPECT_EQ(dialog->beforeLabel()->text(), QStringLiteral("之前"));
    // The adjusted picture on the left, the unchanged one on the right.
    EXPECT_LT(dialog->afterBox()->x(), dialog->beforeBox()->x());
    EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("确 定"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("取 消"));
    EXPECT_EQ(dialog->flipHorizontalButton()->text(), QStringLiteral("水平翻转　←→"));
    EXPECT_EQ(dialog->flipVerticalButton()->text(), QStringLiteral("垂直翻转　↓↑"));
    for (QToolButton* button : {dialog->flipHorizontalButton(), dialog->flipVerticalButton(),
                                dialog->rotateLeftButton(), dialog->rotateRightButton()}) {
        // All four flip and turn buttons are 32x32 and carry an icon.
        EXPECT_EQ(button->size(), QSize(32, 32));
        EXPECT_FALSE(button->icon().isNull());
    }
}

TEST_F(AdjustFixture, SlidersShowTheirAmountAndPreviewFromBeforeCanvasAlone)
{
    open(120, 90);
    openDialog(AdjustDialog::kBrightnessPage);
    QSlider* slider = dialog->slider(AdjustDialog::kBrightnessPage);
    QLabel* label = dialog->amountLabel(AdjustDialog::kBrightnessPage);
    const BmpImage source = before().picture();
    const int w = before().width(), h = before().height();

    // The label shows position minus 100: 0 gives -100, 200 gives 100, 120 gives 20.
    slider->setValue(0);
    EXPECT_EQ(label->text(), QStringLiteral("-100"));
    slider->setValue(200);
    EXPECT_EQ(label->text(), QStringLiteral("100"));
    // Stepping through 110 before 120 exposes a cumulative preview: applied on top of the last
    // preview, the result would be brightness 10 and then 20, not one ApplyBrightness of 20 on the
    // before picture.
    slider->setValue(110);
    slider->setValue(120);
    EXPECT_EQ(label->text(), QStringLiteral("20"));
    EXPECT_EQ(after().picture(), pixels::ApplyBrightness(source, w, h, 20)) << "previews must not add up";
    // The preview also leaves its result in the global WorkingPicture.
    EXPECT_EQ(WorkingPicture, after().picture());
    slider->setValue(100);
    EXPECT_EQ(label->text(), QStringLiteral("0"));
    EXPECT_EQ(after().picture(), source);
    EXPECT_EQ(before().picture(), source);

    // A channel page at its start still clamps its channel; a flip shown before is replaced.
    dialog->flipHorizontalButton()->click();
    QSlider* blue = dialog->slider(AdjustDialog::kBluePage);
    // Moving to 101 and back makes the slider emit a change at the neutral position, since QSlider
    // emits nothing when set to the value it already has; the expected preview is a shift of 0 on
    // the blue channel.
    blue->setValue(101);
    blue->setValue(100);
    EXPECT_EQ(after().picture(), pixels::ApplyChannelShift(source, w, h, 0, pixels::kBlueChannelOffset));
    // The flip flag stays set even though its preview has been replaced.
    EXPECT_EQ(FlipHorizontal, 1);
}

TEST_F(AdjustFixture, FlipsAddUpAndTwoClicksRestoreTheView)
{
    open(50, 30);
    openDialog(AdjustDialog::kFlipPage);
    const BmpImage first = after().picture();
    const int w = after().width(), h = after().height();
    dialog->flipHorizontalButton()->click();
    EXPECT_EQ(FlipHorizontal, 1);
    EXPECT_NE(after().picture(), first);
    dialog->flipVerticalButton()->click();
    EXPECT_EQ(FlipVertical, 1);
    // A horizontal flip plus a vertical flip equals a half turn, which gives an exact pixel check.
    EXPECT_EQ(after().picture(), pixels::RotatePicture180(first, w, h));
    dialog->flipHorizontalButton()->click();
    dialog->flipVerticalButton()->click();
    EXPECT_EQ(after().picture(), first);
    // Each flag toggles, so a second click on each button returns it to 0.
    EXPECT_EQ(FlipHorizontal, 0);
    EXPECT_EQ(FlipVertical, 0);
}

TEST_F(AdjustFixture, PreviewAngleRunsRoundInQuarterTurns)
{
    open(40, 30);
    openDialog(AdjustDialog::kRotatePage);
    const BmpImage first = after().picture();
    std::vector<int> angles;
    for (int i = 0; i < 4; ++i) {
        dialog->rotateRightButton()->click();
        angles.push_back(PreviewAngle);
    }
    // Right turns step by +90 and wrap from 270 to 0; left turns keep a negative sign down to -270
    // before wrapping to 0.
    EXPECT_EQ(angles, (std::vector<int>{90, 180, 270, 0}));
    EXPECT_EQ(after().picture(), first);
    angles.clear();
    for (int i = 0; i < 4; ++i) {
        dialog->rotateLeftButton()->click();
        angles.push_back(PreviewAngle);
    }
    EXPECT_EQ(angles, (std::vector<int>{-90, -180, -270, 0}));

    // On another page the turn swaps the fitted preview's size at the same place.
    openDialog(AdjustDialog::kSaturationPage);
    // A new dialog starts again at angle 0.
    EXPECT_EQ(PreviewAngle, 0);
    dialog->rotateRightButton()->click();
    // 40x30 fits as 160x120 at (2,22); a right turn swaps the size to 120x160 but keeps the same
    // top-left corner.
    EXPECT_EQ(after().geometry(), QRect(2, 22, 120, 160));
}

TEST_F(AdjustFixture, CancelChangesNothing)
{
    open(40, 30);
    // The callback runs on the next modal dialog while it is shown, so the slider move and the
    // cancel both happen inside click(); the checks after it see only what cancel left.
    ScriptedResponder::actOnNextModal([](QWidget* w) {
        auto* d = static_cast<AdjustDialog*>(w);
        d->slider(AdjustDialog::kSaturationPage)->setValue(180);
        d->cancelButton()->click();
    });
    click(Window::kSaturationButton);
    // Cancel leaves the picture and UndoPicture at the original, stores no redo, and keeps undo
    // disabled.
    EXPECT_EQ(shown(), original);
    EXPECT_EQ(UndoPicture, original);
    EXPECT_TRUE(RedoPicture.empty());
    EXPECT_FALSE(undoEnabled());
}

TEST_F(AdjustFixture, ToolbarAndChannelMenuOpenTheirPages)
{
    open(40, 30);
    struct Entry {
        std::function<void()> open;
        int page;
    };
    // Five toolbar buttons and the first three channel menu actions, which open the red, green and
    // blue pages in that order.
    const Entry entries[] = {
        {[&] { click(Window::kRotateButton); }, AdjustDialog::kRotatePage},
        {[&] { click(Window::kFlipButton); }, AdjustDialog::kFlipPage},
        {[&] { click(Window::kSaturationButton); }, AdjustDialog::kSaturationPage},
        {[&] { click(Window::kBrightnessButton); }, AdjustDialog::kBrightnessPage},
        {[&] { click(Window::kContrastButton); }, AdjustDialog::kContrastPage},
        {[&] { window->channelMenu()->actions()[0]->trigger(); }, AdjustDialog::kRedPage},
        {[&] { window->channelMenu()->actions()[1]->trigger(); }, AdjustDialog::kGreenPage},
        {[&] { window->channelMenu()->actions()[2]->trigger(); }, AdjustDialog::kBluePage},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.page);
        int page = -1;
        QWidget* parent = nullptr;
        // Captures by reference so page and parent can be read after the modal closes; cancel
        // closes each dialog so the next entry starts fresh, and the ASSERT inside the lambda
        // returns only from the lambda.
        ScriptedResponder::actOnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<AdjustDialog*>(w);
            ASSERT_NE(d, nullptr);
            page = d->tabs()->currentIndex();
            parent = d->parentWidget();
            d->cancelButton()->click();
        });
        entry.open();
        EXPECT_EQ(page, entry.page);
        // The window sets AdjustMode to the page before building the dialog, and the dialog's
        // parent is the window itself.
        EXPECT_EQ(AdjustMode, entry.page);
        EXPECT_EQ(parent, window.get());
    }
}
