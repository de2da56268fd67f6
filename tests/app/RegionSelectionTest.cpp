/*
 * Tests selecting a screen region on the overlay. The fixture shows the overlay over a patterned
 * 640 by 400 picture and feeds it press, move and release calls. The main canvas is then compared
 * with crops of that picture, cut through the same canvas copy. The selection corners and the drag
 * flag are globals that last from one overlay to the next. A separate test checks that hotkeys are
 * dispatched by id.
 */
#include "AppFixture.h"

#include "app/Hotkeys.h"
#include "app/RegionCapture.h"

#include <QCoreApplication>
#include <QScrollBar>

using namespace vornakel;
using namespace vornakel::testkit;

namespace {

// The w x h rectangle of the picture at (x, y), as a picture of its own.
BmpImage cropped(const BmpImage& source, int x, int y, int w, int h)
{
    // Draws the source onto a canvas of its own size and copies the rectangle out, so source must
    // parse as a 24-bit BMP.
    Canvas from, to;
    from.resize(QSize(parseBmp24(source)->width, parseBmp24(source)->height));
    from.drawPicture(Picture::load(source), 0, 0);
    to.resize(w, h);
    copyCanvasRect(from, x, y, w, h, to);
    return to.picture();
}

} // namespace

// The overlay shown over a frozen 640 x 400 "screen", as BeginRegionCapture leaves it.
struct RegionSelection : AppFixture {
    BmpImage screen = patternPicture(640, 400, 3);

    void showOverlay()
    {
        RegionOverlay& overlay = loadRegionOverlay(nullptr);
        moveControl(overlay, 0, 0, 640, 400);
        moveControl(overlay.overlayCanvas(), 0, 0, 640, 400);
        overlay.overlayCanvas().setBackgroundPicture(screen);
        overlay.show();
        overlay.overlayCanvas().setMousePointer(Canvas::kSelectionPointer);
    }
    void drag(int x1, int y1, int x2, int y2)
    {
        showOverlay();
        OnOverlayLeftDown(x1, y1, 0);
        // One move halfway and one at the end point, then the release at the end point.
        OnOverlayMouseMove((x1 + x2) / 2, (y1 + y2) / 2, 0);
        OnOverlayMouseMove(x2, y2, 0);
        OnOverlayLeftUp(x2, y2, 0);
    }
    void TearDown() override
    {
        // The overlay is destroyed and its deferred deletion carried out before the base teardown
        // resets the window.
        destroyRegionOverlay();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppFixture::TearDown();
    }
};

TEST_F(RegionSelection, TheInsideOfTheRectangleBecomesTheScreenshotWhicheverWayItIsDragged)
{
    drag(100, 120, 300, 220);
    EXPECT_EQ(regionOverlay(), nullptr) << "the overlay is destroyed after the capture";
    EXPECT_EQ(window->mainCanvas()->geometry(), QRect(0, 0, 196, 96));
    const BmpImage forwards = window->mainCanvas()->picture();
    // Dragging from 100,120 to 300,220 spans 200 by 100; two pixels come off every side, which
    // leaves 196 by 96 starting at 102,122.
    EXPECT_EQ(forwards, cropped(screen, 102, 122, 196, 96)) << "the band stays outside the screenshot";
    EXPECT_EQ(SelectionX1, 100);
    EXPECT_EQ(SelectionY1, 120);
    EXPECT_EQ(SelectionX2, 300);
    EXPECT_EQ(SelectionY2, 220);

    drag(300, 220, 100, 120);
    EXPECT_EQ(window->mainCanvas()->picture(), forwards);

    // A 5 by 5 drag less four pixels each way leaves a single pixel at 102,102.
    drag(100, 100, 105, 105);
    EXPECT_EQ(window->mainCanvas()->picture(), cropped(screen, 102, 102, 1, 1));
    EXPECT_EQ(window->hScrollMaximum(), 1 - window->mainPictureBox()->width() + 3);
}

TEST_F(RegionSelection, SelectionsUnderFivePixelsGiveAnEmptyCanvasSafely)
{
    // Widths or heights of 3, 1, 0 and a reversed 1 all leave nothing once the four pixels are
    // taken off.
    for (auto [x2, y2] : {std::pair{103, 160}, {150, 101}, {100, 100}, {99, 99}}) {
        drag(100, 100, x2, y2);
        EXPECT_TRUE(window->mainCanvas()->width() == 0 || window->mainCanvas()->height() == 0);
        EXPECT_LE(window->mainCanvas()->picture().size(), kBmpHeaderSize) << x2 << "," << y2;
    }
}

TEST_F(RegionSelection, ARightReleaseCancelsAndKeepsTheScreenshot)
{
    const BmpImage before = setCanvasPicture(50, 40);
    window->hide();
    showOverlay();
    OnOverlayLeftDown(10, 10, 0);
    OnOverlayMouseMove(200, 200, 0);
    OnOverlayRightUp(200, 200, 0);
    EXPECT_EQ(regionOverlay(), nullptr);
    EXPECT_TRUE(window->isVisible()) << "MainWindow is made visible";
    EXPECT_EQ(window->mainCanvas()->picture(), before);
    EXPECT_EQ(SelectionDragging, 1) << "kept until the next overlay is created";
}

TEST_F(RegionSelection, AReleaseWithoutAPressUsesTheStoredFirstCorner)
{
    drag(20, 30, 120, 130);
    showOverlay();
    // The corner 20,30 kept from the earlier drag and the release at 60,90 span 40 by 60, which
    // crops to 36 by 56 starting at 22,32.
    OnOverlayLeftUp(60, 90, 0);
    EXPECT_EQ(window->mainCanvas()->picture(), cropped(screen, 22, 32, 36, 56));
}

TEST(HotkeyDispatch, OnlyTheMatchingIdRunsAndEveryMessageAnswersOne)
{
    int stops = 0;
    mainCommandHooks().stopRecording = [&] { ++stops; };
    // Only the fourth id is set; this test has no fixture, so the globals are put back at its end.
    HotkeyIds = {0, 0, 0, 44};
    EXPECT_EQ(HotkeyMessageHook(nullptr, 786, 44, 0), 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(DispatchHotkey(nullptr, 786, 45, 0), 1);
    EXPECT_EQ(stops, 1);
    mainCommandHooks() = {};
    HotkeyIds = {0, 0, 0, 0};
}
