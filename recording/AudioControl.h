#pragma once
// ControlAudioRecorder: drives the attached AudioRecorder for the recordings.
//
// Thread-safety: mode 1 runs on the UI thread before the recording thread starts, mode 4 on the
// recording thread in its end sequence; nothing else uses the recorder during a recording.
#include <string>

namespace vornakel {

// 1 start, 2 pause, 3 resume, 4 stop, save "temp.wav" in the folder for temporary files and compress it
// into CompressedAudio; any other mode does nothing. Returns the mode's status text.
std::string ControlAudioRecorder(int mode);

// Path of the temporary audio file of a recording; empty when there is no folder for temporary files.
std::string temporaryAudioPath();

} // namespace vornakel
