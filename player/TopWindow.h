#pragma once
// A top-level window of the player on an X connection of its own. It carries what window managers
// and desktop tools read (names, class, process, fixed size) and ends on Escape or on the window
// manager's close.
#include "player/WindowPlacement.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace vornakel::player {

class TopWindow {
public:
    // Connects to DISPLAY; throws std::runtime_error when there is no display.
    TopWindow();
    ~TopWindow();
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    const xcb_screen_t& screen() const { return *screen_; }
    xcb_window_t window() const { return window_; }

    // Where a window showing width x height pixels goes on this desktop, by its monitors and the
    // pointer (placePlayer).
    Placement placement(int width, int height) const;

    // Creates and maps the window over the area. Cover::Monitor asks the window manager to show it
    // full screen on the monitor of the area; Cover::Desktop full screen over the monitors named by
    // edgeMonitors (top, bottom, left, right), or, where the window manager cannot, without a frame
    // at the area's place.
    void create(const Area& area, Cover cover, const std::string& title, std::uint32_t background,
                const std::array<int, 4>& edgeMonitors = {});

    // Answers window events until the deadline, calling redraw when the window must be painted
    // again; false as soon as the user closes the window or presses Escape.
    bool waitUntil(std::chrono::steady_clock::time_point deadline, const std::function<void()>& redraw);

private:
    xcb_atom_t atom(const char* name) const;
    void setProperties(const std::string& title);
    bool windowManagerSupports(xcb_atom_t hint) const;
    void setState(const char* state);
    void findEscapeKeys();
    bool handle(const xcb_generic_event_t& event, const std::function<void()>& redraw);

    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t deleteWindowAtom_ = 0;
    std::vector<xcb_keycode_t> escapeKeys_;
};

} // namespace vornakel::player
