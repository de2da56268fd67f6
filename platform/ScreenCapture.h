#pragma once
// Screen size, pointer position and snapshots of the X screen as BmpImages, through MIT-SHM with a
// plain GetImage fallback. Pixels of every true colour depth (16, 24, 30 bits) come out as 8 bits
// per channel. No Qt: the recording thread uses it too.
//
// Thread-safety: an instance owns its own X connection and shared memory segment and may be used
// by one thread at a time; give every thread its own instance (uiScreenCapture() is the UI thread's).
#include "platform/core/BmpImage.h"

#include <cstdint>
#include <memory>
#include <string>

struct xcb_connection_t;

namespace vornakel {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

class ScreenCapture {
public:
    // Connects to the display named by DISPLAY (or the given name).
    explicit ScreenCapture(const char* displayName = nullptr);
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // False when no X server answered or its screen cannot be read; every other call then returns
    // empty results.
    bool connected() const;
    // Why it is not connected, for the user; empty when it is.
    const std::string& problem() const { return problem_; }
    bool usesSharedMemory() const;

    // The screen's size when the connection was made.
    int width() const;
    int height() const;
    // The screen's size now, asked from the server ({0, 0} when not connected).
    ScreenPoint currentSize();
    ScreenPoint cursorPosition();

    // The capture's own connection (nullptr when not connected) and the root window, for watchers
    // whose events must arrive in order with this capture's grabs (ScreenChanges).
    xcb_connection_t* connection() const;
    std::uint32_t rootWindow() const;

    // The whole screen as a BmpImage; out's storage is reused. False (out empty) on failure.
    bool snapshot(BmpImage& out);
    // Screen rows top .. bottom - 1 into picture, a BmpImage of the whole screen (a snapshot taken
    // before); its other rows stay as they are. False (picture untouched) on failure.
    bool grabRows(int top, int bottom, BmpImage& picture);
    // The rectangle of the screen as a BmpImage of w x h; parts outside the screen are black.
    bool grabRect(int x, int y, int w, int h, BmpImage& out);
    // The rectangle as w x h BGRX pixels into target (rows targetStride bytes apart), the fourth
    // byte of every pixel 0xFF: the layout of QImage::Format_RGB32. Parts outside the screen are
    // black. False (target untouched) on failure.
    bool grabRectBgrx(int x, int y, int w, int h, std::uint8_t* target, std::size_t targetStride);
    // The raw grab alone (BGRX rows, top first); for benchmarks. Returns a pointer valid until
    // the next call, or nullptr.
    const std::uint8_t* grabRawBgrx(int x, int y, int w, int h, std::size_t& stride);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string problem_;
};

// The UI thread's instance, created at first use.
ScreenCapture& uiScreenCapture();

} // namespace vornakel
