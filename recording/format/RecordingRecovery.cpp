#include "recording/format/RecordingRecovery.h"

#include "platform/core/FailureText.h"
#include "platform/core/MappedFile.h"
#include "recording/format/FrameDecoder.h"
#include "recording/format/RecordingFileReader.h"
#include "recording/format/RecordingFileWriter.h"

#include <cerrno>
#include <new>

namespace vornakel::recording {

namespace {

struct WholeChunks {
    std::size_t end = 0;            // file offset behind the last whole chunk and its separator
    std::int32_t lastElapsedMs = 0; // of the last frame they hold
};

// Decodes the chunks in order; the first that does not decompress or whose frames do not decode
// (times going back included) ends the whole ones.
WholeChunks findWholeChunks(std::span<const std::uint8_t> file, const Trailer& trailer)
{
    RecordingLayout layout;
    layout.chunks = readChunks(file);
    layout.trailer = trailer;
    WholeChunks whole{kPlayerImageSize + kDataMarker.size(), 0};
    const auto endOf = [&](std::size_t chunks) {
        const auto& last = layout.chunks[chunks - 1];
        return std::size_t(last.data() + last.size() - file.data()) + kChunkSeparator.size();
    };
    FrameDecoder decoder(layout);
    std::int32_t previousMs = 0;
    try {
        while (const auto frame = decoder.next()) {
            if (frame->elapsedMs < previousMs)
                break;
            previousMs = frame->elapsedMs;
            // Its chunk's last frame: that chunk is whole.
            if (decoder.atChunkEnd())
                whole = {endOf(decoder.chunksRead()), frame->elapsedMs};
        }
    } catch (const RecordingFormatError&) {
        // The chunks before this one stay.
    }
    return whole;
}

} // namespace

RecoveryResult recoverRecording(const std::string& path, std::uint32_t width, std::uint32_t height,
                                const std::string& wavPath, std::span<const std::uint8_t> recordingTail)
{
    RecoveryResult result;
    WholeChunks whole;
    const Trailer trailer = makeTrailer(0, {}, width, height);
    try {
        // Not following a link someone put in the recording's place.
        const MappedFile file(path, MappedFile::Links::Refuse);
        if (file.error() == ENOENT) { // deleted since: nothing left to finish
            result.outcome = RecoveryResult::Outcome::NotARecording;
            return result;
        }
        if (file.error() != 0) {
            result.failure = failureReason(file.error());
            return result;
        }
        if (!hasRecordingHead(file.bytes())) {
            result.outcome = RecoveryResult::Outcome::NotARecording;
            return result;
        }
        try {
            readRecordingLayout(file.bytes());
            result.outcome = RecoveryResult::Outcome::AlreadyWhole;
            return result;
        } catch (const RecordingFormatError&) {
            // Unfinished, as expected.
        }
        whole = findWholeChunks(file.bytes(), trailer);
    } catch (const std::bad_alloc&) {
        result.failure = failureReason(ENOMEM);
        return result;
    } catch (const RecordingFormatError& e) { // a picture size no recording has
        result.failure = e.what();
        return result;
    }
    RecordingFileWriter writer;
    if (!writer.resume(path, off_t(whole.end), whole.lastElapsedMs)) {
        result.failure = writer.failure();
        return result;
    }
    const FinishResult finished = writer.finish(trailer.header, wavPath, recordingTail);
    result.outcome = finished.playable ? RecoveryResult::Outcome::Recovered : RecoveryResult::Outcome::Failed;
    result.lastElapsedMs = finished.lastElapsedMs;
    result.silent = finished.silent || wavPath.empty();
    result.failure = finished.failure;
    return result;
}

} // namespace vornakel::recording
