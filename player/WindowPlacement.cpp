/*
 * Decides, from the recording size, the monitors and the pointer, whether the player covers the
 * whole desktop, fills one monitor, or sits in a window the size of the pictures, and where the
 * pictures go. fitted scales and centres the pictures, and indexOf picks the monitor at each
 * desktop edge.
 */
#include "player/WindowPlacement.h"

#include <algorithm>

namespace vornakel::player {

namespace {

// The pictures scaled down to fit the area (never up), centred in it.
Area fitted(int width, int height, const Area& area)
{
    // Example: 1920x1080 on a 1280x1024 area scales by min(1, 0.667, 0.948) = 0.667 to 1280x720,
    // at x 0 and y 152; the offsets are relative to the area, not the root.
    const double scale = std::min({1.0, double(area.width) / width, double(area.height) / height});
    Area view;
    // At least one pixel each way, however small the area.
    view.width = std::max(1, int(width * scale));
    view.height = std::max(1, int(height * scale));
    view.x = (area.width - view.width) / 2;
    view.y = (area.height - view.height) / 2;
    return view;
}

int indexOf(const std::vector<Area>& monitors, auto better)
{
    // Strict comparisons keep the lowest index on ties; every caller passes a non-empty list.
    int found = 0;
    for (int i = 1; i < int(monitors.size()); ++i)
        if (better(monitors[std::size_t(i)], monitors[std::size_t(found)]))
            found = i;
    return found;
}

} // namespace

Placement placePlayer(int recordingWidth, int recordingHeight, const Area& desktop, std::vector<Area> monitors,
                      int pointerX, int pointerY)
{
    if (monitors.empty())
        monitors.push_back(desktop);
    Placement placement;
    // Desktop cover needs several monitors and a recording at least as large as the desktop in
    // both directions.
    if (monitors.size() > 1 && recordingWidth >= desktop.width && recordingHeight >= desktop.height) {
        placement.cover = Cover::Desktop;
        placement.window = desktop;
        placement.view = fitted(recordingWidth, recordingHeight, desktop);
        placement.edgeMonitors = {
            indexOf(monitors, [](const Area& a, const Area& b) { return a.y < b.y; }),
            indexOf(monitors, [](const Area& a, const Area& b) { return a.y + a.height > b.y + b.height; }),
            indexOf(monitors, [](const Area& a, const Area& b) { return a.x < b.x; }),
            indexOf(monitors, [](const Area& a, const Area& b) { return a.x + a.width > b.x + b.width; }),
        };
        return placement;
    }
    const auto under = std::find_if(monitors.begin(), monitors.end(), [&](const Area& m) {
        return pointerX >= m.x && pointerX < m.x + m.width && pointerY >= m.y && pointerY < m.y + m.height;
    });
    // A pointer that lies on no monitor falls back to the first one.
    const Area& monitor = under != monitors.end() ? *under : monitors.front();
    const Area view = fitted(recordingWidth, recordingHeight, monitor);
    // A framed window as wide or as high as the monitor would lose its edge rows to the frame.
    if (view.width >= monitor.width || view.height >= monitor.height) {
        placement.cover = Cover::Monitor;
        placement.window = monitor;
        placement.view = view;
        return placement;
    }
    // The framed window is just the pictures, centred on the monitor, so the view fills it from
    // 0,0.
    placement.window = {monitor.x + view.x, monitor.y + view.y, view.width, view.height};
    placement.view = {0, 0, view.width, view.height};
    return placement;
}

} // namespace vornakel::player
