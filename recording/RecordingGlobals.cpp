/*
 * Defines the single recording state and the FrameBuffer capacity, which tests may override.
 */
#include "recording/RecordingGlobals.h"

#include "recording/format/RecordingFileLayout.h"

namespace vornakel {

std::atomic<bool> StopRequested{false};
std::string RecordingPath;
std::unique_ptr<recording::FrameBuffer> FrameBuffer;
BmpImage PreviousSnapshot;
BmpImage CurrentSnapshot;
ScreenPoint RecordingScreenSize;

namespace {
std::size_t testingCapacity = 0;
} // namespace

void setFrameBufferCapacityForTesting(std::size_t capacity) { testingCapacity = capacity; }

// A nonzero testing value wins over kFrameBufferCapacity, and LaunchRecordingThread reads it for
// each FrameBuffer it makes.
std::size_t frameBufferCapacity() { return testingCapacity ? testingCapacity : recording::kFrameBufferCapacity; }

} // namespace vornakel
