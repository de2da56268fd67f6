#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <xcb/xcb.h>

namespace vornakel {

void syncWindowSystem()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    // A round trip: once its reply is here, every request sent before it has been handled.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void delayMilliseconds(int milliseconds)
{
    syncWindowSystem();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

} // namespace vornakel
