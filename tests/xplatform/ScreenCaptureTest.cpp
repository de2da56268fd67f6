/*
 * Checks ScreenCapture against ImageMagick's read of the same Xvfb screen. The root is first
 * painted with a fractal so neighbouring pixels differ and a shifted or swapped copy would not
 * match. Full snapshots go into BmpImage buffers of any earlier size. Rectangle grabs are checked
 * pixel by pixel, both as BMP and as BGRX, with off-screen parts expected black.
 */
#include "tests/support/XSession.h"

#include "platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

// A session whose root window is tiled with a fractal: neighbouring pixels differ.
void paintRootWindow(const XSession& session)
{
    // The fixed seed gives the same picture on every run.
    ASSERT_EQ(session.run("/usr/bin/convert -size 333x222 -seed 3 plasma:fractal root.png").exitCode, 0);
    session.run("display -window root root.png"); // its exit code says nothing
    const auto screen = session.grabScreen();
    ASSERT_TRUE(screen);
    // Two equal neighbouring pixels here mean the fractal never reached the root.
    ASSERT_NE(0, std::memcmp(screen->pixel(0, 0), screen->pixel(1, 0), 3)) << "the root window was not painted";
}

} // namespace

TEST(ScreenCapture, SnapshotsMatchTheScreenAlsoInStorageOfAnEarlierOne)
{
    XSession session(XSession::Options{.withWindowManager = false});
    paintRootWindow(session);
    ScreenCapture capture(session.display().c_str());
    ASSERT_TRUE(capture.connected());
    ASSERT_EQ(capture.width(), 1920);
    ASSERT_EQ(capture.height(), 1080);
    const auto screen = session.grabScreen();
    ASSERT_TRUE(screen);

    // Already sized for the full screen and filled with 0xEE, so any byte the snapshot leaves
    // unwritten would show in the comparison.
    BmpImage stale(bmpFileSize(1920, 1080), 0xEE);
    ASSERT_TRUE(capture.snapshot(stale));
    EXPECT_EQ(rgbFromBmp(stale), *screen);
    // A 3x3 buffer is too small and must come back as the same full-screen snapshot.
    BmpImage smaller = makeBmpImage(3, 3);
    ASSERT_TRUE(capture.snapshot(smaller));
    EXPECT_EQ(smaller, stale);
}

TEST(ScreenCapture, RectanglesReachingPastTheScreenAreBlackThereAsBmpAndAsBgrx)
{
    XSession session(XSession::Options{.withWindowManager = false});
    paintRootWindow(session);
    ScreenCapture capture(session.display().c_str());
    ASSERT_TRUE(capture.connected());
    const auto screen = session.grabScreen();
    ASSERT_TRUE(screen);

    struct Case {
        int x, y, w, h;
    };
    // The cases are: inside the screen; past the left and bottom edges; past the top and right
    // edges; and wholly right of the screen, which is all black.
    for (const Case c : {Case{100, 200, 37, 5}, Case{-3, 1070, 10, 20}, Case{1915, -2, 9, 4}, Case{2000, 5, 4, 4}}) {
        // Twelve padding bytes per row check that grabRectBgrx honours the stride.
        const std::size_t stride = std::size_t(c.w) * 4 + 12;
        std::vector<std::uint8_t> bgrx(stride * c.h, 0x77);
        ASSERT_TRUE(capture.grabRectBgrx(c.x, c.y, c.w, c.h, bgrx.data(), stride));
        BmpImage bmp;
        ASSERT_TRUE(capture.grabRect(c.x, c.y, c.w, c.h, bmp));
        const RgbPicture asBmp = rgbFromBmp(bmp);
        ASSERT_EQ(asBmp.width, c.w);
        ASSERT_EQ(asBmp.height, c.h);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                // Screen coordinates of this pixel; with the third case, x 0..8 maps to
                // 1915..1923, so only the first five are on screen.
                const int sx = c.x + x, sy = c.y + y;
                const bool onScreen = sx >= 0 && sy >= 0 && sx < 1920 && sy < 1080;
                std::uint8_t expected[3] = {0, 0, 0}; // red, green, blue
                if (onScreen)
                    std::memcpy(expected, screen->pixel(sx, sy), 3);
                const std::uint8_t* p = &bgrx[stride * y + std::size_t(x) * 4];
                const std::uint8_t actual[3] = {p[2], p[1], p[0]};
                ASSERT_EQ(0, std::memcmp(actual, expected, 3)) << "at " << sx << "," << sy;
                ASSERT_EQ(p[3], 0xFF) << "at " << sx << "," << sy;
                ASSERT_EQ(0, std::memcmp(asBmp.pixel(x, y), expected, 3)) << "at " << sx << "," << sy;
            }
        }
        // The bytes between the rows are not written.
        EXPECT_EQ(bgrx[std::size_t(c.w) * 4], 0x77);
    }
}
