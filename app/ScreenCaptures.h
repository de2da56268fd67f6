#pragma once
// Full-screen and active-window captures into MainCanvas, taken through the hidden RegionOverlay.
namespace vornakel {

// Hides MainWindow, captures the whole screen, shows MainWindow again, then saves as SaveSettings say.
void CaptureFullScreen();
// Captures the rectangle of the window in the foreground (frame included), then saves.
void CaptureActiveWindow();

} // namespace vornakel
