/*
 * Shows and removes one notice window from any thread: onUiThread runs each request on the UI
 * thread, and shownNotice tracks the single window, so a new load replaces the old one.
 */
#include "recording/RecordingBusyNotice.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>

namespace vornakel {

namespace {

// A QPointer turns null once its window is deleted, so a second destroy or a later load deletes
// nothing.
QPointer<RecordingBusyNotice> shownNotice;

// Runs the action on the UI thread: at once there, queued from any other thread. Without an
// application nothing is shown.
template <typename Action>
void onUiThread(Action action)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() == application->thread())
        action();
    else
        QMetaObject::invokeMethod(application, action, Qt::QueuedConnection);
}

} // namespace

RecordingBusyNotice::RecordingBusyNotice() : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("RecordingBusyNotice"));
    setWindowTitle(QString());
    setFixedSize(209, 68);
    auto* label = new QLabel(QStringLiteral("录象文件处理中请稍侯..."), this);
    label->setGeometry(16, 24, 185, 20);
}

void loadRecordingBusyNotice()
{
    onUiThread([] {
        // A notice still shown is deleted first, so at most one exists at a time.
        delete shownNotice.data();
        shownNotice = new RecordingBusyNotice;
        shownNotice->show();
    });
}

void destroyRecordingBusyNotice()
{
    onUiThread([] { delete shownNotice.data(); });
}

RecordingBusyNotice* recordingBusyNotice() { return shownNotice.data(); }

} // namespace vornakel
