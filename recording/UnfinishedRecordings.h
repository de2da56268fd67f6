#pragma once
// Recordings whose program ended before their stop (killed, crashed, the power cut) are finished
// at the next start. A running recording leaves a mark in its instance's folder for temporary files,
// beside its "temp.wav"; a start finds the marks of instances that have ended and finishes their
// files. Running instances' recordings are never touched.
#include <string>

class QWidget;

namespace vornakel {

// From the recording thread once its file is open: the file and the size of its pictures.
void markRecordingUnfinished(const std::string& path, int width, int height);
// From the recording thread once the file is finished and "temp.wav" gone.
void clearUnfinishedRecordingMark();

// At start, on the UI thread: finishes what ended instances left unfinished and tells the user
// which files were recovered and how long they play.
void recoverUnfinishedRecordings(QWidget* parent);

} // namespace vornakel
