#pragma once
// ControlAudioRecorder: drives the attached AudioRecorder for the recordings.
//
// Thread-safety: mode 1 runs on the UI thread before the recording thread starts, mode 4 on the
// recording thread in its end sequence, and so does setRecordedSoundOrigin; nothing else uses the
// recorder during a recording.
#include <cstdint>
#include <string>

namespace vornakel {

// 1 start recording into temporaryAudioPath(), 2 pause, 3 resume, 4 stop and complete that WAV
// file on disk; any other mode does nothing. Returns the mode's status text. Mode 1 tells the
// user once when no sound server answers: the recording then goes on without sound.
std::string ControlAudioRecorder(int mode);

// The frame loop's start on the millisecond counter: the recorded sound's first sample stands for
// it, so that sound and pictures share one time origin.
void setRecordedSoundOrigin(std::uint32_t millisecondCount);

// Path of the temporary audio file of a recording; empty when there is no folder for temporary files.
std::string temporaryAudioPath();

} // namespace vornakel
