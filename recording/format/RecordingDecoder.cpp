/*
 * Reads the layout, replays every frame through one FrameDecoder, keeping a copy of the picture
 * after each, then decompresses the sound; RecordingFormatError from any step passes straight out.
 */
#include "recording/format/RecordingDecoder.h"

#include "recording/format/FrameDecoder.h"
#include "recording/format/RecordingFileReader.h"

namespace vornakel::recording {

DecodedRecording decodeRecording(std::span<const std::uint8_t> file)
{
    const RecordingLayout layout = readRecordingLayout(file);
    DecodedRecording recording;
    recording.trailer = layout.trailer;
    FrameDecoder decoder(layout);
    while (const auto header = decoder.next())
        recording.frames.push_back({*header, decoder.picture()});
    recording.wav = decompressAudio(layout);
    return recording;
}

} // namespace vornakel::recording
