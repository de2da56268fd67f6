/*
 * Probes for an X11 display before the toolkit starts. The probe is skipped when QT_QPA_PLATFORM
 * names a platform without "xcb".
 */
#include "platform/DisplayCheck.h"

#include "platform/XcbDisplay.h"

#include <cstdlib>
#include <string_view>

namespace vornakel {

std::string missingDisplayProblem()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string_view(platform).find("xcb") == std::string_view::npos)
        return {};
    // This connection is only a probe and is closed straight away.
    const XcbDisplay display = connectToDisplay(nullptr);
    if (display.connection) {
        xcb_disconnect(display.connection);
        return {};
    }
    const char* name = std::getenv("DISPLAY");
    const std::string tried = name && *name ? "显示“" + std::string(name) + "”（DISPLAY）没有应答"
                                            : "没有设置DISPLAY环境变量";
    return "本程序需要X11显示服务器才能运行：" + tried + "。";
}

} // namespace vornakel
