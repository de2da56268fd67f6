#pragma once
// Other programs' windows for tests on a private X server.
#include "tests/support/XSession.h"

#include <string>

namespace vornakel::testing {

// Starts xlogo at the geometry ("WxH+X+Y") and waits until the window manager shows it. The
// window's id, or 0.
inline unsigned long startLogoWindow(XSession& session, const std::string& geometry)
{
    session.run("xlogo -geometry " + geometry + " >/dev/null 2>&1 &");
    return session.waitForWindow("xlogo", std::chrono::seconds(10));
}

} // namespace vornakel::testing
