#pragma once
// Other programs' windows for the capture tests.
#include "XSession.h"

#include <string>

namespace vornakel::testing {

// Starts xlogo at the geometry ("WxH+X+Y") and waits until the window manager shows it. Started
// again when openbox, just started itself, missed its first window. The window's id, or 0.
inline unsigned long startLogoWindow(XSession& session, const std::string& geometry)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string pid = session.run("xlogo -geometry " + geometry + " >/dev/null 2>&1 & echo $!").output;
        if (const unsigned long id = session.waitForWindow("xlogo", std::chrono::seconds(4)))
            return id;
        session.run("kill " + pid);
    }
    return 0;
}

} // namespace vornakel::testing
