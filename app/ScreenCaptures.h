#pragma once
// Full-screen and active-window captures into MainCanvas, taken through the hidden RegionOverlay.
namespace vornakel {

class MainWindow;

// Hides MainWindow, captures the whole screen, shows MainWindow again, then saves as SaveSettings say.
void CaptureFullScreen();
// Captures the rectangle of the window in the foreground (frame included), then saves.
void CaptureActiveWindow();

// Connects the UI thread's screen capture and readies its shared memory at start, so that the
// first capture does not wait for that. A screen that cannot be captured is told on stderr.
void prepareScreenCaptures();

// The part of CaptureFullScreen between the wait and showing MainWindow again: scroll bars back
// to 0, the screen copied into MainCanvas through the hidden RegionOverlay, the scroll ranges.
void copyFullScreenIntoMainCanvas(MainWindow& window);

} // namespace vornakel
