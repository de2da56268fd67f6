#pragma once
// The recording thread's frame loop: until StopRequested is set, snapshot the screen and hand
// every snapshot with the pointer position to the encoder. Where the screen tells which rows
// were drawn into, a pass that could store nothing (nothing drawn, the pointer at rest) takes no
// snapshot, and a pass grabs only the band of rows drawn into; the frames stored are the same as
// with a whole snapshot every pass.
//
// Works on PreviousSnapshot and CurrentSnapshot (RecordingGlobals.h): afterwards both hold the
// last snapshot, or CurrentSnapshot is empty when none was taken.
#include "recording/RecordingScreen.h"
#include "recording/format/FrameEncoder.h"

#include <cstdint>

namespace vornakel {

enum class FrameLoopEnd {
    Stopped,       // StopRequested was set
    BeyondFormat,  // a snapshot the file format cannot carry (a huge frame, a screen too large)
    ScreenResized, // the screen changed its size
    OutOfMemory,   // a chunk could not be compressed for lack of memory
};

// snapshotTime gets the millisecond count (platform/core/MillisecondCounter.h) of each snapshot
// just before it is taken: the moment its frame stands for, however long encoding it takes.
FrameLoopEnd runFrameLoop(RecordingScreen& screen, recording::FrameEncoder& encoder, std::uint32_t& snapshotTime);

} // namespace vornakel
