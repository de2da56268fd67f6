#pragma once
// How the pixels of a screen's root window lie in images the X server sends and takes.
#include "platform/core/DisplayPixels.h"

#include <string>
#include <xcb/xcb.h>

namespace vornakel {

struct RootPixelLayout {
    PixelLayout layout;
    int depth = 0;
    // Why images of this screen cannot be read or written; empty when they can.
    std::string problem;
};

RootPixelLayout rootPixelLayout(xcb_connection_t* connection, const xcb_screen_t& screen);

} // namespace vornakel
