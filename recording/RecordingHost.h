#pragma once
// The window and audio recorder that recordings use: MainWindow and its AudioRecorder, attached
// once when MainWindow is created. UI thread only.
class QWidget;

namespace vornakel {

class AudioRecorder;

void attachRecordingWindow(QWidget* window, AudioRecorder* recorder);
// nullptr before attachRecordingWindow and after the window is gone.
QWidget* recordingWindow();
// nullptr before attachRecordingWindow.
AudioRecorder* recordingAudioRecorder();

} // namespace vornakel
