#pragma once
// A connection of our own to an X display, for the services that do not go through Qt, and the
// small xcb helpers they share.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vornakel {

struct XcbDisplay {
    xcb_connection_t* connection = nullptr; // the caller disconnects it
    xcb_screen_t* screen = nullptr;
};

// Connects to the display named by DISPLAY (or the given name); nothing (both nullptr) when no
// X server answers.
XcbDisplay connectToDisplay(const char* displayName);

// Disconnects when it goes out of scope.
struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnectionOwner = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// An xcb reply, freed when it goes out of scope.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// Qt's own connection when Qt runs on X11, else nullptr. Events for the program's windows arrive
// on it; Qt owns it.
xcb_connection_t* qtX11Connection();

// The atom of that name, XCB_ATOM_NONE when the server gives none.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

} // namespace vornakel
