#pragma once
// The desktop's monitors as the X server's Xinerama extension lists them (what window managers
// and _NET_WM_FULLSCREEN_MONITORS go by), asked through libxcb alone.
#include "player/WindowPlacement.h"

#include <vector>
#include <xcb/xcb.h>

namespace vornakel::player {

// Empty when the server has no Xinerama or it is not active.
std::vector<Area> xineramaMonitors(xcb_connection_t* connection);

} // namespace vornakel::player
