#include "recording/RecordingThread.h"

#include "platform/core/Files.h"
#include "platform/core/MillisecondCounter.h"
#include "player/PlayerImage.h"
#include "recording/AudioControl.h"
#include "recording/BackgroundChunkWriter.h"
#include "recording/RecordingBusyNotice.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingEndReport.h"
#include "recording/RecordingGlobals.h"
#include "recording/RecordingScreen.h"
#include "recording/format/FrameEncoder.h"
#include "recording/format/RecordingFileWriter.h"
#include "resources/RecordingTail.h"

#include <QCoreApplication>

#include <chrono>
#include <exception>
#include <span>
#include <thread>

namespace vornakel {

namespace {

using recording::EncodeResult;

// A pass whose snapshot failed (no X server answered) waits this long before the next one.
constexpr auto kSnapshotRetryDelay = std::chrono::milliseconds(20);

} // namespace

void RecordingThreadEntry() { RecordingThreadMain(); }

void RecordingThreadMain()
{
    const std::unique_ptr<RecordingScreen> screen = makeRecordingScreen();
    recording::FrameBuffer& buffer = *FrameBuffer;

    // Head of the file.
    recording::RecordingFileWriter writer;
    writer.open(RecordingPath, playerImage());
    const std::uint32_t startTime = millisecondCounter();
    // A chunk that cannot be written ends the capture: nothing behind it would play.
    BackgroundChunkWriter chunkWriter(writer, buffer.capacity(), [] { RequestRecordingStop(); });
    recording::FrameEncoder encoder(
        buffer, [&chunkWriter](recording::FrameBuffer& full) { chunkWriter.flush(full); },
        [startTime] { return std::int32_t(millisecondCounter() - startTime); });

    // Frame loop. PreviousSnapshot and CurrentSnapshot trade their storage every pass instead of
    // copying; after the loop both hold the last snapshot.
    CurrentSnapshot.clear();
    bool encodedAny = false;
    bool stoppedByItself = false;
    try {
        while (!StopRequested) {
            const ScreenPoint pointer = screen->cursorPosition();
            const recording::CursorPosition cursor{std::int16_t(pointer.x), std::int16_t(pointer.y)};
            if (!screen->snapshot(CurrentSnapshot)) {
                std::this_thread::sleep_for(kSnapshotRetryDelay);
                continue;
            }
            const EncodeResult result = encoder.addSnapshot(PreviousSnapshot, CurrentSnapshot, cursor);
            if (result != EncodeResult::NoFrame && result != EncodeResult::FrameWritten) {
                // Beyond what the file format can carry (a huge frame, a screen too large, a screen
                // that changed its size): the frames so far make a finished, playable file.
                stoppedByItself = true;
                break;
            }
            encodedAny = true;
            PreviousSnapshot.swap(CurrentSnapshot);
        }
    } catch (const std::exception&) {
        // Out of memory: keep what was written and finish the file.
        stoppedByItself = true;
    }
    if (encodedAny)
        CurrentSnapshot = PreviousSnapshot;
    else
        CurrentSnapshot.clear();

    // End sequence.
    ControlAudioRecorder(4);
    loadRecordingBusyNotice();
    // The notice is painted by the UI thread; this thread has no events of its own to process.
    // Only the trailer's header is taken here: the writer adds the time of the last frame it stored.
    const recording::Trailer trailer = recording::makeTrailer(
        0, CurrentSnapshot, std::uint32_t(RecordingScreenSize.x), std::uint32_t(RecordingScreenSize.y));
    // The chunk still being written goes first: chunks stay in order.
    chunkWriter.wait();
    if (!writer.ok())
        stoppedByItself = true;
    const recording::FinishResult result =
        writer.finish(buffer, trailer.header, temporaryAudioPath(), recordingTail());
    destroyRecordingBusyNotice();
    deleteFile(temporaryAudioPath());
    reportRecordingEnd(stoppedByItself, recordingEndMessage(result, RecordingPath));
}

} // namespace vornakel
