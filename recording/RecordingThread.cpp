#include "recording/RecordingThread.h"

#include "platform/core/Files.h"
#include "platform/core/MillisecondCounter.h"
#include "player/PlayerImage.h"
#include "recording/AudioControl.h"
#include "recording/BackgroundChunkWriter.h"
#include "recording/RecordingBusyNotice.h"
#include "recording/RecordingControl.h"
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

// The recording ended by itself (a frame or screen beyond the format): the UI stops its blink.
void reportStoppedByItself()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [] { StopRecording(); }, Qt::QueuedConnection);
}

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
    BackgroundChunkWriter chunkWriter(writer, buffer.capacity());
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
        // Out of memory while compressing a chunk: keep what was written and finish the file.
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
    const recording::Trailer trailer =
        recording::makeTrailer(encoder.lastElapsedMs(), CurrentSnapshot, std::uint32_t(RecordingScreenSize.x),
                               std::uint32_t(RecordingScreenSize.y));
    try {
        // The chunk still being compressed goes first: chunks stay in order.
        chunkWriter.wait();
    } catch (const std::exception&) {
        // That chunk was lost to a lack of memory: the frames behind it would rebuild wrong
        // pictures, so they are left out and the file ends with the chunks before it.
        buffer.dropCompletedFrames();
    }
    try {
        writer.finish(buffer, trailer, CompressedAudio, recordingTail());
    } catch (const std::exception&) {
        // The last chunk could not be compressed: the file stays as far as it was written.
    }
    destroyRecordingBusyNotice();
    deleteFile(temporaryAudioPath());
    if (stoppedByItself)
        reportStoppedByItself();
}

} // namespace vornakel
