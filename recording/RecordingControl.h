#pragma once
// The UI-thread side of a recording: start with its file dialog, stop, and the icon blink.
//
// Thread-safety: everything here belongs to the UI thread. The recording thread shares only
// StopRequested with it.
#include <cstdint>
#include <string>
#include <vector>

class QTimer;

namespace vornakel {

// 1 while a recording runs, else 0. UI thread only.
extern int RecordingActive;

// Asks for the file name (RecordingSaveDialog), minimises the window and starts a recording.
void StartRecording();
// Prepares the recording's buffers, starts AudioRecorder and the recording thread. Waits first for
// a previous recording thread that is still finishing its file.
void LaunchRecordingThread(const std::string& path);
// Asks the recording thread to stop and ends the blink; nothing when no recording runs.
void StopRecording();
void RequestRecordingStop();
// Tick of IconBlinkTimer: the window's icon alternates between RecordingIcon and none.
void OnIconBlinkTimer();

QTimer& IconBlinkTimer();
// The window's icon as ICO bytes; empty when it has none of its own.
const std::vector<std::uint8_t>& recordingWindowIconBytes();

// Whether a recording thread is alive (recording or finishing its file).
bool recordingThreadAlive();
// Waits until the recording thread has ended, keeping the windows painted. Returns at once when
// none is alive.
void waitForRecordingThread();
// At program exit: stops a running recording and waits until its file is finished.
void FinishRecordingAtExit();
// Stops a recording thread that is still alive and waits until it has finished its file, without
// processing events: for exits where the event loop no longer runs.
void finishRecordingThread();
// At program exit, after FinishRecordingAtExit: stops and waits for a recording thread that is
// still alive (without processing events), then releases the buffers in the order RecordingPath,
// FrameBuffer, PreviousSnapshot, CurrentSnapshot.
void FreeRecordingGlobals();

} // namespace vornakel
