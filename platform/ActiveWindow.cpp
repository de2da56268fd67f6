/*
 * Finds the foreground window and its on-screen rectangle through its own short-lived xcb
 * connection, which a guard closes on every return. The active window's id comes from the root
 * window's _NET_ACTIVE_WINDOW property. Its rectangle is built from three requests: its geometry,
 * the root position of its inner origin, and its _NET_FRAME_EXTENTS. cardinals reads both
 * properties, and any failed request ends in an all-zero WindowRect.
 */
#include "platform/ActiveWindow.h"

#include "platform/XcbDisplay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace vornakel {

namespace {

// The 32-bit items of a property, or nothing when it is missing or the window is gone.
std::optional<std::vector<std::uint32_t>> cardinals(xcb_connection_t* connection, xcb_window_t window,
                                                    xcb_atom_t property, xcb_atom_t type)
{
    // A property atom of XCB_ATOM_NONE names nothing, so no request is sent for it.
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    // Reads at most 16 32-bit units (delete = 0 leaves the property in place), which is enough for
    // one window id or four frame extents.
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 16), nullptr));
    // Without a reply, or with a property of another type or item size, there is nothing to
    // return.
    if (!reply || reply->format != 32 || reply->type != type)
        return std::nullopt;
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length counts bytes, so 16 bytes of frame extents give 4 items.
    return std::vector<std::uint32_t>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}

WindowRect frameRect(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    // A window that is gone answers with BadWindow: no reply, no rectangle.
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
    // Without frame extents (for example, when the window manager sets none), the rectangle is the
    // window with its border only.
    if (auto extents = cardinals(connection, window, internAtom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        extents && extents->size() >= 4) {
        left = (*extents)[0];
        right = (*extents)[1];
        top = (*extents)[2];
        bottom = (*extents)[3];
    }
    const int border = geometry->border_width;
    WindowRect rect;
    // The translated origin is inside the border, so the border is taken off both sides. Origin
    // (100, 50), border 1, extents left 2 and top 20, width 800 and right 2: left = 97, top = 29,
    // right = 100 + 800 + 1 + 2 = 903.
    rect.left = origin->dst_x - border - int(left);
    rect.top = origin->dst_y - border - int(top);
    rect.right = origin->dst_x + geometry->width + border + int(right);
    rect.bottom = origin->dst_y + geometry->height + border + int(bottom);
    return rect;
}

} // namespace

WindowRect foregroundWindowRect(const char* displayName)
{
    const XcbDisplay display = connectToDisplay(displayName);
    if (!display.connection)
        return {};
    const XcbConnectionOwner guard(display.connection);
    xcb_connection_t* connection = display.connection;
    const xcb_window_t root = display.screen->root;
    const auto active = cardinals(connection, root, internAtom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // An empty property or a None id means no window is active.
    if (!active || active->empty() || (*active)[0] == XCB_WINDOW_NONE)
        return {};
    return frameRect(connection, root, (*active)[0]);
}

} // namespace vornakel
