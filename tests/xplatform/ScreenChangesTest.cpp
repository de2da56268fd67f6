#include "tests/support/XSession.h"

#include "platform/ScreenCapture.h"
#include "platform/ScreenChanges.h"

#include <gtest/gtest.h>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

// The rows drawn into up to now: a round trip first, so that the server's reports are in.
RowBand drawnSoFar(ScreenCapture& capture, ScreenChanges& changes)
{
    capture.cursorPosition();
    return changes.takeChangedRows();
}

} // namespace

TEST(ScreenChanges, ReportTheRowsAnotherClientDrawsAndASizeChange)
{
    XSession session(XSession::Options{.withWindowManager = false});
    session.run("xsetroot -solid '#406080'");
    ScreenCapture capture(session.display().c_str());
    ScreenChanges changes(capture);
    ASSERT_TRUE(changes.tracksDrawing());
    BmpImage picture;
    ASSERT_TRUE(capture.snapshot(picture));
    XSession::sleepMs(300);
    drawnSoFar(capture, changes);
    EXPECT_TRUE(drawnSoFar(capture, changes).empty()) << "a still screen reported drawing";

    // Without a window manager the window lands where it is asked to, border included.
    session.run("xlogo -geometry 200x150+300+400 >/dev/null 2>&1 &");
    ASSERT_NE(session.waitForWindow("xlogo"), 0u);
    XSession::sleepMs(500);
    const RowBand band = drawnSoFar(capture, changes);
    EXPECT_LE(band.top, 400);
    EXPECT_GE(band.bottom, 550);
    EXPECT_GE(band.top, 395) << "rows that nothing drew into";
    EXPECT_LE(band.bottom, 555) << "rows that nothing drew into";

    // The band grabbed into the earlier snapshot gives what a whole snapshot gives.
    ASSERT_TRUE(capture.grabRows(band.top, band.bottom, picture));
    BmpImage whole;
    ASSERT_TRUE(capture.snapshot(whole));
    EXPECT_EQ(picture, whole);

    EXPECT_FALSE(changes.screenResized());
    session.run("xrandr --fb 1280x720 2>/dev/null");
    capture.cursorPosition();
    EXPECT_TRUE(changes.screenResized());
    EXPECT_FALSE(capture.grabRows(0, 1080, picture)) << "rows below the screen's new bottom";
}
