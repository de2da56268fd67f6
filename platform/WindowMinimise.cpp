#include "platform/WindowMinimise.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

namespace vornakel {

namespace {

// The window's WM_HINTS say it starts in the normal state. Nothing when Qt does not run on X11.
void clearIconicStart(QWidget& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window.windowHandle())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    xcb_icccm_wm_hints_t hints{};
    if (!xcb_icccm_get_wm_hints_reply(connection, xcb_icccm_get_wm_hints(connection, id), &hints, nullptr))
        return;
    if (!(hints.flags & XCB_ICCCM_WM_HINT_STATE) || hints.initial_state == XCB_ICCCM_WM_STATE_NORMAL)
        return;
    xcb_icccm_wm_hints_set_normal(&hints);
    xcb_icccm_set_wm_hints(connection, id, &hints);
    xcb_flush(connection);
}

// Qt's X11 window marks a window it minimises as one to start iconic (WM_HINTS) and clears the
// mark only when Qt itself restores it. Restored by the window manager, the window keeps the
// mark, and every later hide and show maps it minimised again. Once the window is back, the mark
// goes.
class RestoreWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::WindowStateChange || !widget || widget->isMinimized())
            return false;
        clearIconicStart(*widget);
        deleteLater();
        return false;
    }
};

} // namespace

void minimiseWindow(QWidget& window)
{
    const QString watcherName = QStringLiteral("RestoreWatcher");
    if (!window.findChild<QObject*>(watcherName, Qt::FindDirectChildrenOnly)) {
        auto* watcher = new RestoreWatcher(&window);
        watcher->setObjectName(watcherName);
        window.installEventFilter(watcher);
    }
    window.setWindowState((window.windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
}

} // namespace vornakel
