#pragma once
// Where the player's window goes and how big the pictures are shown in it, from the recording's
// size and the desktop's monitors. Pure code.
#include <array>
#include <vector>

namespace vornakel::player {

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
};

enum class Cover {
    Window,  // a framed window of the pictures' size on the monitor where it starts
    Monitor, // full screen on that monitor: the pictures reach its width or height
    Desktop, // over every monitor: a recording of the whole desktop on a desktop of several
};

struct Placement {
    Cover cover = Cover::Window;
    Area window;                // in root coordinates
    Area view;                  // the pictures, inside the window
    // With Cover::Desktop: the monitors (indices into the list given) at the desktop's top, bottom,
    // left and right edges, as _NET_WM_FULLSCREEN_MONITORS names them.
    std::array<int, 4> edgeMonitors{};
};

// The recording's pictures, no larger than they were recorded, on a desktop of that area with
// those monitors (none: the desktop is one monitor); a window that is not the whole desktop goes
// to the monitor under the pointer.
Placement placePlayer(int recordingWidth, int recordingHeight, const Area& desktop, std::vector<Area> monitors,
                      int pointerX, int pointerY);

} // namespace vornakel::player
