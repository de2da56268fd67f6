/*
 * Confirms AdjustDialog through the window. runAndConfirm queues a script for the next modal
 * dialog and clicks a toolbar button; the script sets controls and presses OK, so every check runs
 * after the dialog has applied its change. Each test compares the editor picture with a pixel
 * routine applied to the full original. It also checks the undo globals (UndoPicture, RedoPicture,
 * UndoSize, RedoSize, LastChangeResized) and the undo and redo buttons. A slider position becomes
 * an amount by subtracting 100, and only the page showing when OK is pressed is applied.
 */
#include "EditorFixture.h"

#include "picture/AdjustDialog.h"
#include "picture/pixels/ColourRoutines.h"
#include "picture/pixels/Rotations.h"

#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

using namespace vornakel;
using namespace vornakel::testkit;

namespace {

using Window = PictureProcessorWindow;

// Opens AdjustDialog from the toolbar button, lets the script set it up, then presses OK.
void runAndConfirm(const EditorFixture& f, int button, std::function<void(AdjustDialog&)> setUp)
{
    // The static_cast is unchecked: every caller opens an AdjustDialog through its button, so the
    // next modal is taken to be one.
    ScriptedResponder::actOnNextModal([setUp](QWidget* w) {
        auto& dialog = *static_cast<AdjustDialog*>(w);
        setUp(dialog);
        dialog.okButton()->click();
    });
    f.click(button);
}

// After one confirmed change, undo is available and redo is not.
void expectUndoReady(const EditorFixture& f)
{
    EXPECT_TRUE(f.undoEnabled());
    EXPECT_FALSE(f.redoEnabled());
}

} // namespace

TEST_F(EditorFixture, OkAppliesEachColourPageToTheWholePicture)
{
    // 203 pixels make 609 bytes a row, which BMP pads to 612, so the full-size path meets row
    // padding.
    const int w = 203, h = 117; // rows with padding, larger than the preview
    struct Case {
        int button;
        int page;
        int position;
        std::function<BmpImage(const BmpImage&)> expected;
    };
    // Position minus 100 gives the amount: 165 gives 65, 20 gives -80, 137 gives 37, 150 gives 50,
    // 40 gives -60.
    const Case cases[] = {
        {Window::kSaturationButton, AdjustDialog::kSaturationPage, 165,
         [&](const BmpImage& s) { return pixels::ApplySaturation(s, w, h, 65); }},
        {Window::kSaturationButton, AdjustDialog::kSaturationPage, 20,
         [&](const BmpImage& s) { return pixels::ApplySaturation(s, w, h, -80); }},
        {Window::kBrightnessButton, AdjustDialog::kBrightnessPage, 137,
         [&](const BmpImage& s) { return pixels::ApplyBrightness(s, w, h, 37); }},
        {Window::kContrastButton, AdjustDialog::kContrastPage, 150,
         [&](const BmpImage& s) { return pixels::ApplyContrast(s, w, h, 50); }},
        {Window::kContrastButton, AdjustDialog::kContrastPage, 40,
         [&](const BmpImage& s) { return pixels::ApplyContrast(s, w, h, -60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " at " + std::to_string(c.position));
        // Reopening resets original and the history for every case.
        open(w, h);
        runAndConfirm(*this, c.button, [&](AdjustDialog& d) { d.slider(c.page)->setValue(c.position); });
        const BmpImage expected = c.expected(original);
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(UndoPicture, original);
        EXPECT_EQ(RedoPicture, expected);
        // Colour pages keep the size, so LastChangeResized stays 0.
        EXPECT_EQ(LastChangeResized, 0);
        expectUndoReady(*this);
        // Undo shows the original again.
        click(Window::kUndoButton);
        EXPECT_EQ(shown(), original);
    }
}

TEST_F(EditorFixture, OkUsesTheMeanOfTheFullPictureForContrast)
{
    // A bright picture with a dark corner; the preview works on a reduced copy with its own mean.
    BmpImage picture = filledPicture(300, 200, 220);
    // The fill is 220; below, the first 20 stored rows get their first 30 pixels (90 bytes) set to
    // 3.
    const std::size_t stride = bmpRowStride(300);
    for (int y = 0; y < 20; ++y)
        std::fill_n(picture.begin() + std::ptrdiff_t(kBmpHeaderSize + std::size_t(y) * stride), 30 * 3, 3);
    open(picture);
    // 600 of 60000 pixels at 3 and the rest at 220: (59400*220 + 600*3)/60000 = 217.83, truncated
    // to 217.
    ASSERT_EQ(pixels::ContrastMean(original, 300, 200), 217);
    runAndConfirm(*this, Window::kContrastButton,
                  [](AdjustDialog& d) { d.slider(AdjustDialog::kContrastPage)->setValue(130); });
    EXPECT_EQ(shown(), pixels::ApplyContrast(original, 300, 200, 30));
}

TEST_F(EditorFixture, ChannelPagesClampTheirChannelEvenAtTheStart)
{
    struct Case {
        int item;
        int offset;
        int position;
    };
    // Position 100 on each channel, then one shift up (173 gives 73 on red) and one down (5 gives
    // -95 on blue); item picks menu action 0 for red, 1 for green, 2 for blue.
    for (const Case c : {Case{0, pixels::kRedChannelOffset, 100}, Case{1, pixels::kGreenChannelOffset, 100},
                         Case{2, pixels::kBlueChannelOffset, 100}, Case{0, pixels::kRedChannelOffset, 173},
                         Case{2, pixels::kBlueChannelOffset, 5}}) {
        SCOPED_TRACE(std::to_string(c.offset) + " at " + std::to_string(c.position));
        open(61, 40);
        ScriptedResponder::actOnNextModal([c](QWidget* w) {
            auto& dialog = *static_cast<AdjustDialog*>(w);
            // The script takes the current tab, so it works for whichever channel page the menu
            // action opened.
            dialog.slider(dialog.tabs()->currentIndex())->setValue(c.position);
            dialog.okButton()->click();
        });
        window->channelMenu()->actions()[c.item]->trigger();
        const BmpImage expected = pixels::ApplyChannelShift(original, 61, 40, c.position - 100, c.offset);
        EXPECT_EQ(shown(), expected);
        if (c.position == 100) {
            EXPECT_NE(expected, original) << "the fixture holds no 0 or 255 in that channel";
        }
        expectUndoReady(*this);
    }
}

TEST_F(EditorFixture, OkOnTheRotatePageTurnsByPreviewAngle)
{
    struct Case {
        int rightClicks, leftClicks;
        bool quarterRight, quarterLeft, half;
    };
    // Three left turns reach -270, which turns like one right turn; three right turns reach 270,
    // like one left turn.
    const Case cases[] = {
        {1, 0, true, false, false}, {0, 3, true, false, false}, // 90 and -270
        {0, 1, false, true, false}, {3, 0, false, true, false}, // -90 and 270
        {2, 0, false, false, true}, {0, 2, false, false, true}, // 180 and -180
        {4, 0, false, false, false}, {1, 1, false, false, false}, // back to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rightClicks) + " right, " + std::to_string(c.leftClicks) + " left");
        open(1024, 768);
        // A 546x339 picture box gives the re-centring known numbers.
        moveControl(*window->editorPictureBox(), {}, {}, 546, 339);
        // Preset to 1 so the cases without a quarter turn show that the change sets it back to 0.
        LastChangeResized = 1;
        runAndConfirm(*this, Window::kRotateButton, [&](AdjustDialog& d) {
            for (int i = 0; i < c.rightClicks; ++i)
                d.rotateRightButton()->click();
            for (int i = 0; i < c.leftClicks; ++i)
                d.rotateLeftButton()->click();
        });
        if (c.quarterRight || c.quarterLeft) {
            const BmpImage expected = c.quarterRight ? pixels::RotatePictureRight(original, 1024, 768)
                                                     : pixels::RotatePictureLeft(original, 1024, 768);
            EXPECT_EQ(canvasSize(), QSize(768, 1024));
            EXPECT_EQ(shown(), expected);
            EXPECT_EQ(LastChangeResized, 1);
            EXPECT_EQ(UndoSize, (PictureSize{1024, 768}));
            EXPECT_EQ(RedoSize, (PictureSize{768, 1024}));
            // (546-768)/2 = -111 and (339-1024)/2 = -342.5, truncated to -342.
            EXPECT_EQ(editorCanvas().pos(), QPoint(-111, -342)); // re-centred
            click(Window::kUndoButton);
            EXPECT_EQ(canvasSize(), QSize(1024, 768));
            EXPECT_EQ(shown(), original);
        } else {
            EXPECT_EQ(canvasSize(), QSize(1024, 768));
            // Half turns keep the 1024x768 size; a net angle of 0 leaves the original but still
            // records a change with undo ready.
            EXPECT_EQ(shown(), c.half ? pixels::RotatePicture180(original, 1024, 768) : original);
            EXPECT_EQ(LastChangeResized, 0);
            EXPECT_EQ(UndoPicture, original);
            expectUndoReady(*this);
        }
    }
}

TEST_F(EditorFixture, OkOnTheFlipPageMirrorsByTheFlags)
{
    struct Case {
        bool horizontal, vertical;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.horizontal) + std::to_string(c.vertical));
        open(45, 31);
        runAndConfirm(*this, Window::kFlipButton, [&](AdjustDialog& d) {
            if (c.horizontal)
                d.flipHorizontalButton()->click();
            if (c.vertical)
                d.flipVerticalButton()->click();
        });
        // QImage::mirrored takes the two flags in the same order, giving the expected image
        // directly.
        QImage expected = Picture::load(original).image().mirrored(c.horizontal, c.vertical);
        EXPECT_EQ(editorCanvas().composedImage(), expected);
        if (c.horizontal && c.vertical) {
            EXPECT_EQ(shown(), pixels::RotatePicture180(original, 45, 31));
        }
        EXPECT_EQ(LastChangeResized, 0);
        expectUndoReady(*this);
    }
}

TEST_F(EditorFixture, OkAppliesOnlyTheSelectedPage)
{
    open(80, 60);
    // Saturation and a right turn are set first, then the brightness slider and the tab change;
    // only brightness at 80 (amount -20) is applied, and the size stays 80x60 despite the turn.
    runAndConfirm(*this, Window::kSaturationButton, [](AdjustDialog& d) {
        d.slider(AdjustDialog::kSaturationPage)->setValue(190);
        d.rotateRightButton()->click();
        d.slider(AdjustDialog::kBrightnessPage)->setValue(80);
        d.tabs()->setCurrentIndex(AdjustDialog::kBrightnessPage);
    });
    EXPECT_EQ(shown(), pixels::ApplyBrightness(original, 80, 60, -20));
    EXPECT_EQ(canvasSize(), QSize(80, 60));

    // Untouched sliders record the picture unchanged, and undo is ready all the same.
    for (int button : {Window::kSaturationButton, Window::kBrightnessButton, Window::kContrastButton}) {
        open(80, 60);
        // An empty script presses OK with every control at its start.
        runAndConfirm(*this, button, [](AdjustDialog&) {});
        EXPECT_EQ(shown(), original);
        EXPECT_EQ(UndoPicture, RedoPicture);
        expectUndoReady(*this);
    }
}
