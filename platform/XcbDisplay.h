#pragma once
// A connection of our own to an X display, for the services that do not go through Qt.
#include <xcb/xcb.h>

namespace vornakel {

struct XcbDisplay {
    xcb_connection_t* connection = nullptr; // the caller disconnects it
    xcb_screen_t* screen = nullptr;
};

// Connects to the display named by DISPLAY (or the given name); nothing (both nullptr) when no
// X server answers.
XcbDisplay connectToDisplay(const char* displayName);

} // namespace vornakel
