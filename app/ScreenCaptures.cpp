/*
 * Each capture loads a RegionOverlay whose hidden canvas yields the screen, copies from it into
 * MainCanvas, destroys the overlay, sets the scroll ranges, and only then calls AutoSaveCapture.
 * The overlay lives only within one call unless a region selection is already showing it.
 */
#include "app/ScreenCaptures.h"

#include "app/AutoSave.h"
#include "app/MainWindow.h"
#include "app/RegionCapture.h"
#include "platform/ActiveWindow.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowSystem.h"

#include <cstdio>

namespace vornakel {

namespace {

constexpr int kSettleMilliseconds = 300;

} // namespace

void prepareScreenCaptures()
{
    const ScreenCapture& screen = uiScreenCapture();
    if (!screen.connected())
        std::fprintf(stderr, "vornakel: the screen cannot be captured: %s\n", screen.problem().c_str());
}

void copyFullScreenIntoMainCanvas(MainWindow& window)
{
    window.resetScrollPositions();
    RegionOverlay& overlay = loadRegionOverlay(&window);
    Canvas& canvas = *window.mainCanvas();
    // MainCanvas takes the screen's size before the copy, so a copy from the overlay's origin
    // fills it.
    moveControl(canvas, 0, 0, uiScreenCapture().width(), uiScreenCapture().height());
    copyCanvasRect(overlay.overlayCanvas(), 0, 0, {}, {}, canvas);
    destroyRegionOverlay();
    window.SetMainScrollRanges();
}

void CaptureFullScreen()
{
    MainWindow* window = mainWindow();
    if (!window)
        return;
    window->hide();
    // Also gives the window manager and the windows below time to take MainWindow off the screen.
    delayMilliseconds(kSettleMilliseconds);
    copyFullScreenIntoMainCanvas(*window);
    processPendingEvents();
    window->show();
    AutoSaveCapture();
}

void CaptureActiveWindow()
{
    MainWindow* window = mainWindow();
    if (!window)
        return;
    WindowRect rect;
    // The wait comes before foregroundWindowRect, so the rectangle read is that of whatever window
    // is in front after it.
    delayMilliseconds(kSettleMilliseconds);
    window->resetScrollPositions();
    RegionOverlay& overlay = loadRegionOverlay(nullptr);
    // Example: left 100, right 740, top 50 and bottom 530 give a width of 640 and a height of 480.
    rect = foregroundWindowRect();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // During a region selection the overlay shows the frozen screen, the window at its place in it.
    const bool selecting = overlay.isVisible();
    // When not selecting, the hidden canvas is moved onto the window's rectangle, so a copy from
    // its origin yields that window. While selecting, the canvas stays over the frozen screen and
    // the copy starts at the window's position instead.
    if (!selecting)
        moveControl(overlay.overlayCanvas(), rect.left, rect.top, width, height);
    Canvas& canvas = *window->mainCanvas();
    canvas.clear();
    moveControl(canvas, 0, 0, width, height);
    if (selecting)
        copyCanvasRect(overlay.overlayCanvas(), rect.left, rect.top, width, height, canvas);
    else
        copyCanvasRect(overlay.overlayCanvas(), 0, 0, {}, {}, canvas);
    destroyRegionOverlay();
    window->SetMainScrollRanges();
    processPendingEvents();
    AutoSaveCapture();
}

} // namespace vornakel
