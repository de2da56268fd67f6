#pragma once
// The player's window: shows a recording's pictures at the recording's size, scaled down when the
// monitor is smaller, with the pointer drawn on them, in the pixels of any true colour display.
// Pictures that reach the monitor's width or height are shown full screen, centred on black; a
// recording of the whole desktop covers all its monitors (WindowPlacement). Talks to the X server
// through xcb.
#include "platform/core/BmpImage.h"
#include "platform/core/DisplayPixels.h"
#include "player/TopWindow.h"
#include "recording/format/FrameRecords.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornakel::player {

class PlayerWindow {
public:
    // Opens the window on DISPLAY; throws std::runtime_error when there is no usable display.
    PlayerWindow(std::uint16_t width, std::uint16_t height, const std::string& title);

    // Shows a BmpImage of the recording's size, with the pointer at its screen position.
    void show(const BmpImage& picture, std::optional<recording::CursorPosition> cursor);

    // Answers window events until the deadline; false as soon as the user closes the window or
    // presses Escape.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);

private:
    void present();

    TopWindow window_;
    xcb_gcontext_t gc_ = 0;
    std::uint8_t depth_ = 0;
    std::uint16_t width_, height_;         // of the recording
    std::uint16_t viewWidth_, viewHeight_; // of the pictures shown
    std::int16_t viewX_ = 0, viewY_ = 0;   // where they stand in the window
    std::vector<std::uint32_t> sourceColumn_, sourceRow_;
    std::vector<std::uint32_t> pixels_; // 0x00RRGGBB, what a 24-bit display takes as it is
    std::size_t rowBytes_ = 0;          // of a row of the display's pixels
    std::optional<DisplayPixelWriter> writer_;
    std::vector<std::uint8_t> displayRows_; // the pixels as other displays take them
};

} // namespace vornakel::player
