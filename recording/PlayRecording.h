#pragma once
// Playback launch: choose a recording in the recordings folder (PlaybackOpenDialog) and run it.
// UI thread only.
class QWidget;

namespace vornakel {

// The menu item "播放录象": creates the recordings folder when missing, then asks and runs.
void PlayRecording();
// MainToolbar's button 1: the same without creating the folder.
void PlayRecordingWithoutFolder();

} // namespace vornakel
