#include "recording/NoSoundNotice.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>

namespace vornakel {

void postNoSoundNotice()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // No parent: the main window is minimised while it records, and activating it would stop
    // the recording.
    QMetaObject::invokeMethod(
        application,
        [] { showMessageBox(nullptr, QStringLiteral("没有连接到声音服务器，本次录象将没有声音。"), 48, QStringLiteral("提示")); },
        Qt::QueuedConnection);
}

} // namespace vornakel
