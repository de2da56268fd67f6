#pragma once
// The recording state: single for the whole program. LaunchRecordingThread replaces the buffers
// for every recording; from then until its end sequence is over the recording thread alone uses
// them. They keep their last contents until the next recording or the program's end.
#include "platform/core/BmpImage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vornakel {

inline constexpr std::size_t kFrameBufferSize = 160'000'000;

// Set by RequestRecordingStop, tested by the recording thread before every pass.
extern std::atomic<bool> StopRequested;

extern std::string RecordingPath;
extern std::vector<std::uint8_t> FrameBuffer;
extern BmpImage PreviousSnapshot;
extern BmpImage CurrentSnapshot;
extern std::vector<std::uint8_t> CompressedChunk;
extern std::vector<std::uint8_t> CompressedAudio;

// At program exit: stops and waits for a recording thread that is still alive, then releases
// the buffers in the order RecordingPath, FrameBuffer, PreviousSnapshot, CompressedAudio,
// CurrentSnapshot, CompressedChunk.
void FreeRecordingGlobals();

} // namespace vornakel
