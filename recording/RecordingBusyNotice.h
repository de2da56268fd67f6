#pragma once
// RecordingBusyNotice: the small modeless window "录象文件处理中请稍侯..." shown while the recording
// thread finishes a file.
//
// Thread-safety: loadRecordingBusyNotice and destroyRecordingBusyNotice may be called from any
// thread; the window itself is created and destroyed on the UI thread, in call order.
#include <QWidget>

namespace vornakel {

class RecordingBusyNotice : public QWidget {
    Q_OBJECT
public:
    RecordingBusyNotice();
};

void loadRecordingBusyNotice();
void destroyRecordingBusyNotice();

// The notice now shown, or nullptr. UI thread only.
RecordingBusyNotice* recordingBusyNotice();

} // namespace vornakel
