#pragma once
// The window in the foreground and its rectangle on the screen (EWMH, through xcb).
namespace vornakel {

// Left, top, right, bottom in root coordinates, frame included; right and bottom lie just outside
// the window, so width = right - left and height = bottom - top.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const WindowRect&) const = default;
};

// The rectangle of the active window (_NET_ACTIVE_WINDOW) with its window manager frame
// (_NET_FRAME_EXTENTS). All zero when there is no display, no active window, or the window is gone.
WindowRect foregroundWindowRect(const char* displayName = nullptr);

} // namespace vornakel
