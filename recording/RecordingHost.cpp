/*
 * Keeps the attached window and recorder in file-level variables; the window's QPointer turns null
 * once it is destroyed, while the recorder pointer stays as attached.
 */
#include "recording/RecordingHost.h"

#include <QPointer>
#include <QWidget>

namespace vornakel {

namespace {
QPointer<QWidget> hostWindow;
AudioRecorder* hostRecorder = nullptr;
} // namespace

void attachRecordingWindow(QWidget* window, AudioRecorder* recorder)
{
    hostWindow = window;
    hostRecorder = recorder;
}

QWidget* recordingWindow() { return hostWindow.data(); }

AudioRecorder* recordingAudioRecorder() { return hostRecorder; }

} // namespace vornakel
