#pragma once
// RecordingFileWriter: owns the open RecordingFile and writes it front to back in one pass.
//
// Order of calls on the recording thread:
//   writer.open(path, playerImage())               head: PlayerImage, DataMarker
//   encoder.addSnapshot(...) per pass               flushes through writer.flush when full
//   writer.finish(buffer, trailer, audio, recordingTail())
//                                                   last chunk, trailer, DataMarker, audio,
//                                                   "luYinWenJian", RecordingTail; closes the file
// Calls on a writer whose file is not open do nothing, so a file that could not be opened does
// not stop the loop.
#include "recording/format/FrameBuffer.h"
#include "recording/format/RecordingFileLayout.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/uio.h>

namespace vornakel::recording {

class RecordingFileWriter {
public:
    RecordingFileWriter() = default;
    ~RecordingFileWriter();
    RecordingFileWriter(const RecordingFileWriter&) = delete;
    RecordingFileWriter& operator=(const RecordingFileWriter&) = delete;

    // Creates or empties the file, makes it executable and writes PlayerImage (exactly
    // kPlayerImageSize bytes) and DataMarker. False when the file cannot be opened or written.
    bool open(const std::string& path, std::span<const std::uint8_t> playerImage);

    // Appends the completed frames of buffer, compressed, and "(0^_^0)" in one write, then keeps
    // only the frame under construction. Does nothing when no frame is complete.
    void flush(FrameBuffer& buffer);
    // The same for completed frames held elsewhere (whole frames only), without a FrameBuffer.
    void writeChunk(std::span<const std::uint8_t> completedFrames);

    // The end sequence: the last chunk (when a frame was completed since the last flush), the
    // trailer, then DataMarker, compressedAudio, "luYinWenJian" and recordingTail (exactly
    // kRecordingTailSize bytes) in one write; closes the file. True when every write succeeded.
    bool finish(FrameBuffer& buffer, const Trailer& trailer, std::span<const std::uint8_t> compressedAudio,
                std::span<const std::uint8_t> recordingTail);

    bool isOpen() const { return fd_ >= 0; }
    // False once a write has failed (disk full, ...).
    bool ok() const { return ok_; }

private:
    void write(std::span<iovec> parts);
    void close();

    int fd_ = -1;
    bool ok_ = true;
};

} // namespace vornakel::recording
