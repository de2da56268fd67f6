#pragma once
// Finishing a RecordingFile whose program ended before its stop (killed, crashed, the power cut):
// it keeps its head and the chunks that reached the disk whole, and gets the end a stop would
// have written. Pure code: no Qt, no X11.
#include "recording/format/RecordingFileLayout.h"

#include <cstdint>
#include <span>
#include <string>

namespace vornakel::recording {

struct RecoveryResult {
    enum class Outcome {
        Recovered,      // the file was unfinished and is now whole
        AlreadyWhole,   // nothing to do: its recording had finished it
        NotARecording,  // gone, or no RecordingFile head: something else is there now; left as it is
        Failed,         // it could not be finished (failure says why)
    };
    Outcome outcome = Outcome::Failed;
    std::int32_t lastElapsedMs = 0; // the trailer's time: the last frame kept
    bool silent = false;            // no sound could be added
    std::string failure;            // the system's reason when Failed
};

// Cuts the file at `path` back to its head and its last whole chunk (a chunk that decompresses and
// whose frames decode, in order, on pictures of width x height), then writes the trailer of its last
// frame with the header of such a picture, DataMarker, the WAV file at wavPath compressed (none
// when empty or unreadable), "luYinWenJian" and recordingTail.
RecoveryResult recoverRecording(const std::string& path, std::uint32_t width, std::uint32_t height,
                                const std::string& wavPath, std::span<const std::uint8_t> recordingTail);

} // namespace vornakel::recording
