/*
 * Layout tests for MainWindow, whose client area is first brought to an exact size by
 * setClientSize. They check where the picture box and the two scroll bars sit, and the scroll
 * maxima, which equal the canvas size minus the box size plus 3. They also check that a scroll bar
 * moves the canvas only when the canvas is larger than the box on that axis, and that resizing
 * returns the view to the top left.
 */
#include "app/MainWindow.h"

#include <QCoreApplication>
#include <QFrame>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace vornakel;

namespace {

// MainWindow resized so that its client area has the given size.
void setClientSize(MainWindow& window, int width, int height)
{
    window.show();
    // The gap between the window size and the client area size stays fixed, so adding it to the
    // wanted size gives the window size. For example, 792 plus that gap yields a client area 792
    // pixels wide.
    window.resize(window.width() + width - window.clientArea()->width(),
                  window.height() + height - window.clientArea()->height());
    // Pending events are handled so the resize has taken effect before any sizes are read.
    QCoreApplication::processEvents();
    ASSERT_EQ(window.clientArea()->size(), QSize(width, height));
}

} // namespace

TEST(MainWindowLayout, ClientAreaIsFilledByTheBoxAndTheTwoBars)
{
    MainWindow window;
    setClientSize(window, 792, 545);
    // The box sits below a 42-pixel strip and leaves room for 16-pixel bars: 792 - 16 = 776 wide
    // and 545 - 42 - 16 = 487 high.
    EXPECT_EQ(window.mainPictureBox()->geometry(), QRect(0, 42, 776, 487));
    EXPECT_EQ(window.mainHScrollBar()->geometry(), QRect(0, 529, 776, 16));
    EXPECT_EQ(window.mainVScrollBar()->geometry(), QRect(776, 42, 16, 487));
    // The separator is 50 pixels wider than the whole window frame.
    EXPECT_EQ(window.toolbarSeparator()->width(), window.frameGeometry().width() + 50);
}

TEST(MainWindowLayout, ScrollMaximaAndWhichBarsMoveTheCanvas)
{
    // Each maximum is canvas minus box plus 3; for example 1920 - 776 + 3 = 1147 and 1080 - 487 +
    // 3 = 596. A canvas smaller than the box gives a negative maximum. Width 776 does not move the
    // canvas but 777 does.
    struct Case {
        int canvasWidth, canvasHeight;
        int hMaximum, vMaximum;
        bool hMoves, vMoves;
    };
    // Box 776 x 487.
    const Case cases[] = {
        {2, 2, 2 - 776 + 3, 2 - 487 + 3, false, false},
        {776, 300, 3, 300 - 487 + 3, false, false},   // exactly the box's width
        {777, 300, 4, 300 - 487 + 3, true, false},    // one pixel wider
        {1920, 1080, 1147, 596, true, true},
    };
    for (const Case& c : cases) {
        MainWindow window;
        setClientSize(window, 792, 545);
        window.mainCanvas()->resize(c.canvasWidth, c.canvasHeight);
        window.SetMainScrollRanges();
        EXPECT_EQ(window.hScrollMaximum(), c.hMaximum) << c.canvasWidth;
        EXPECT_EQ(window.vScrollMaximum(), c.vMaximum) << c.canvasHeight;
        window.mainHScrollBar()->setValue(3);
        window.mainVScrollBar()->setValue(3);
        EXPECT_EQ(window.mainCanvas()->x(), c.hMoves ? -3 : 0) << c.canvasWidth;
        EXPECT_EQ(window.mainCanvas()->y(), c.vMoves ? -3 : 0) << c.canvasHeight;
    }
}

TEST(MainWindowLayout, ResizeBringsTheViewBackToTheTopLeft)
{
    MainWindow window;
    setClientSize(window, 792, 545);
    window.mainCanvas()->resize(1920, 1080);
    window.SetMainScrollRanges();
    window.mainHScrollBar()->setValue(window.mainHScrollBar()->maximum());
    window.mainVScrollBar()->setValue(window.mainVScrollBar()->maximum());
    EXPECT_EQ(window.mainCanvas()->pos(), QPoint(-1147, -596));
    setClientSize(window, 700, 500);
    // After the resize the view is back at the origin and both bars read 0.
    EXPECT_EQ(window.mainCanvas()->pos(), QPoint(0, 0));
    EXPECT_EQ(window.mainHScrollBar()->value(), 0);
    EXPECT_EQ(window.mainVScrollBar()->value(), 0);
    // A client area 700 wide leaves a box 684 wide, so the maximum is 1920 - 684 + 3 = 1239.
    EXPECT_EQ(window.hScrollMaximum(), 1920 - 684 + 3);
}
