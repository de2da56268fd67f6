#include "recording/RecordingThread.h"

#include "platform/core/Files.h"
#include "platform/core/MillisecondCounter.h"
#include "player/PlayerImage.h"
#include "recording/AudioControl.h"
#include "recording/BackgroundChunkWriter.h"
#include "recording/FrameLoop.h"
#include "recording/RecordingBusyNotice.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingEndReport.h"
#include "recording/RecordingGlobals.h"
#include "recording/RecordingScreen.h"
#include "recording/UnfinishedRecordings.h"
#include "recording/format/FrameEncoder.h"
#include "recording/format/RecordingFileWriter.h"
#include "resources/RecordingTail.h"

#include <QCoreApplication>

#include <exception>
#include <span>

namespace vornakel {

namespace {

// The message for a recording that the screen's change of size ended.
QString screenResizedMessage(const std::string& path)
{
    return QStringLiteral("屏幕大小改变了，录象到此结束。\n录象文件已保存：%1").arg(QString::fromStdString(path));
}

} // namespace

void RecordingThreadEntry() { RecordingThreadMain(); }

void RecordingThreadMain()
{
    const std::unique_ptr<RecordingScreen> screen = makeRecordingScreen();
    recording::FrameBuffer& buffer = *FrameBuffer;
    // The pages that the next frames go to are made while the loop grabs and compares: room for a
    // full-screen frame and half another.
    const std::size_t fullFrame = recording::kFrameHeaderSize
        + std::size_t(RecordingScreenSize.y) * (recording::kRowPatchHeaderSize + 3 * std::size_t(RecordingScreenSize.x));
    buffer.prefaultAhead(fullFrame + fullFrame / 2);

    // Head of the file.
    recording::RecordingFileWriter writer;
    // Should the program end before the stop, the next start finishes the file.
    if (writer.open(RecordingPath, playerImage()))
        markRecordingUnfinished(RecordingPath, RecordingScreenSize.x, RecordingScreenSize.y);
    const std::uint32_t startTime = millisecondCounter();
    setRecordedSoundOrigin(startTime);
    // A chunk that cannot be written ends the capture: nothing behind it would play.
    BackgroundChunkWriter chunkWriter(writer, buffer.capacity(), [] { RequestRecordingStop(); });
    std::uint32_t snapshotTime = startTime;
    recording::FrameEncoder encoder(
        buffer, [&chunkWriter](recording::FrameBuffer& full) { chunkWriter.flush(full); },
        [&snapshotTime, startTime] { return std::int32_t(snapshotTime - startTime); });

    const FrameLoopEnd loopEnd = runFrameLoop(*screen, encoder, snapshotTime);
    buffer.prefaultAhead(0);
    bool stoppedByItself = loopEnd != FrameLoopEnd::Stopped;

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
    clearUnfinishedRecordingMark();
    std::optional<QString> message = recordingEndMessage(result, RecordingPath);
    if (!message && loopEnd == FrameLoopEnd::ScreenResized)
        message = screenResizedMessage(RecordingPath);
    reportRecordingEnd(stoppedByItself, message);
}

} // namespace vornakel
