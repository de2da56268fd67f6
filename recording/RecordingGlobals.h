#pragma once
// The recording state: single for the whole program. LaunchRecordingThread replaces the buffers
// for every recording; from then until its end sequence is over the recording thread alone uses
// them. They keep their last contents until the next recording or the program's end.
#include "platform/ScreenCapture.h"
#include "platform/core/BmpImage.h"
#include "recording/format/FrameBuffer.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace vornakel {

// Set by RequestRecordingStop, tested by the recording thread before every pass.
extern std::atomic<bool> StopRequested;

extern std::string RecordingPath;
extern std::unique_ptr<recording::FrameBuffer> FrameBuffer;
extern BmpImage PreviousSnapshot;
extern BmpImage CurrentSnapshot;
// The screen size when the recording started: the picture size of a recording stopped before
// its first snapshot.
extern ScreenPoint RecordingScreenSize;

// FrameBuffer's capacity for the next recordings (tests use small ones); 0 restores the real one.
void setFrameBufferCapacityForTesting(std::size_t capacity);
std::size_t frameBufferCapacity();

} // namespace vornakel
