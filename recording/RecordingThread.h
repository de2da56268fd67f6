#pragma once
// The recording thread: writes one RecordingFile from the head through the frame loop to the end
// sequence. It works on the recording state of RecordingGlobals.h, which LaunchRecordingThread
// prepares, and shares only StopRequested with the UI thread.

namespace vornakel {

// The thread's routine: runs RecordingThreadMain and returns.
void RecordingThreadEntry();
void RecordingThreadMain();

} // namespace vornakel
