#include "recording/FrameLoop.h"

#include "platform/core/MillisecondCounter.h"
#include "recording/RecordingGlobals.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace vornakel {

namespace {

using recording::EncodeResult;

// A pass whose snapshot failed (no X server answered) waits this long before the next one.
constexpr auto kSnapshotRetryDelay = std::chrono::milliseconds(20);
// With nothing drawn, the pointer is looked at every few milliseconds while the screen is busy,
// and less often once it has been still for a while: a pointer that starts moving on a still
// screen is seen within one frame time at 50 frames a second.
constexpr auto kBusyPollInterval = std::chrono::milliseconds(4);
constexpr auto kStillPollInterval = std::chrono::milliseconds(20);
constexpr int kPassesBeforeStill = 100;
// The frames go to the file at least this often, not only when FrameBuffer is full: a recording
// whose program is killed keeps all but its last seconds.
constexpr std::uint32_t kChunkIntervalMs = 5000;

} // namespace

FrameLoopEnd runFrameLoop(RecordingScreen& screen, recording::FrameEncoder& encoder, std::uint32_t& snapshotTime)
{
    // Whole snapshots: PreviousSnapshot and CurrentSnapshot trade their storage every pass
    // instead of copying. Bands: both hold the last picture; only the band is grabbed into
    // CurrentSnapshot, compared, and its changes copied into PreviousSnapshot. The first grab is
    // whole and writes over CurrentSnapshot's storage as it is.
    bool encodedAny = false;
    bool picturesAgree = false; // both snapshots hold the last picture: a band may follow
    recording::CursorPosition lastCursor; // of the last pass; (0, 0) as the encoder starts
    int idlePasses = 0;                   // passes in a row that had nothing to store
    FrameLoopEnd end = FrameLoopEnd::Stopped;
    std::uint32_t lastChunkTime = millisecondCounter();
    std::uint64_t flushesSeen = encoder.flushes();
    // The screen may have changed its size since the recording's buffers were made for it.
    if (screen.width() != RecordingScreenSize.x || screen.height() != RecordingScreenSize.y)
        end = FrameLoopEnd::ScreenResized;
    try {
        while (end == FrameLoopEnd::Stopped && !StopRequested) {
            if (const std::uint32_t now = millisecondCounter(); encoder.flushes() != flushesSeen) {
                // A full FrameBuffer was just flushed: the interval starts again, and the chunk
                // still being written does not hold up the next pass.
                flushesSeen = encoder.flushes();
                lastChunkTime = now;
            } else if (now - lastChunkTime >= kChunkIntervalMs) {
                encoder.flushCompletedFrames();
                flushesSeen = encoder.flushes();
                lastChunkTime = now;
            }
            const ScreenPoint pointer = screen.cursorPosition();
            const recording::CursorPosition cursor{std::int16_t(pointer.x), std::int16_t(pointer.y)};
            if (screen.resized()) {
                end = FrameLoopEnd::ScreenResized;
                break;
            }
            const std::optional<RowBand> drawn = screen.changedRows();
            const bool banded = drawn && picturesAgree;
            if (banded && drawn->empty() && cursor == lastCursor) {
                // Nothing to store: the picture and the pointer are as in the last pass.
                idlePasses = std::min(idlePasses + 1, kPassesBeforeStill);
                screen.waitForChange(idlePasses < kPassesBeforeStill ? kBusyPollInterval : kStillPollInterval);
                continue;
            }
            idlePasses = 0;
            snapshotTime = millisecondCounter();
            const bool taken = banded ? drawn->empty() || screen.grabRows(*drawn, CurrentSnapshot)
                                      : screen.snapshot(CurrentSnapshot);
            if (!taken) {
                if (screen.resized()) {
                    end = FrameLoopEnd::ScreenResized;
                    break;
                }
                // The rows drawn into are not known to be in CurrentSnapshot: start again whole.
                picturesAgree = false;
                std::this_thread::sleep_for(kSnapshotRetryDelay);
                continue;
            }
            // A band is compared alone (the rows around it agree) and brought into PreviousSnapshot
            // as it is compared.
            const EncodeResult result = banded
                ? encoder.addSnapshotRows(PreviousSnapshot, CurrentSnapshot, cursor,
                                          {std::uint32_t(drawn->top), std::uint32_t(std::max(drawn->top, drawn->bottom))})
                : encoder.addSnapshot(PreviousSnapshot, CurrentSnapshot, cursor);
            if (result != EncodeResult::NoFrame && result != EncodeResult::FrameWritten) {
                // Beyond what the file format can carry (a huge frame, a screen too large, a screen
                // that changed its size): the frames so far make a finished, playable file.
                end = FrameLoopEnd::BeyondFormat;
                break;
            }
            encodedAny = true;
            lastCursor = cursor;
            if (!banded && drawn) {
                PreviousSnapshot = CurrentSnapshot;
                picturesAgree = true;
            } else if (!banded) {
                PreviousSnapshot.swap(CurrentSnapshot);
            }
        }
    } catch (const std::exception&) {
        // Out of memory while compressing a chunk: keep what was written and finish the file.
        end = FrameLoopEnd::OutOfMemory;
    }
    if (encodedAny)
        CurrentSnapshot = PreviousSnapshot;
    else
        CurrentSnapshot.clear();
    return end;
}

} // namespace vornakel
