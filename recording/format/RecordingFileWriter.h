#pragma once
// RecordingFileWriter: owns the open RecordingFile and writes it front to back in one pass.
//
// Order of calls on the recording thread:
//   writer.open(path, playerImage())               head: PlayerImage, DataMarker
//   encoder.addSnapshot(...) per pass               flushes through writer.flush when full
//   writer.finish(buffer, header, wavPath, recordingTail())
//                                                   last chunk, trailer, DataMarker, sound,
//                                                   "luYinWenJian", RecordingTail; closes the file
// Calls on a writer whose file is not open do nothing, so a file that could not be opened does
// not stop the loop.
//
// A chunk that cannot be written whole (a full disk, no memory to compress it) is cut off again:
// the file is truncated to its last whole chunk, and no later chunk is written, as the frames
// behind a missing chunk would rebuild wrong pictures. finish() then ends the file behind the last
// chunk it holds.
#include "recording/format/FrameBuffer.h"
#include "recording/format/RecordingFileLayout.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <sys/types.h>

namespace vornakel::recording {

// How a finished RecordingFile stands.
struct FinishResult {
    bool playable = false;  // the file is whole: the player reads it
    bool cutShort = false;  // a chunk could not be written; the file ends with the chunks before it
    bool silent = false;    // the sound could not be read or did not fit; the file holds none
    std::int32_t lastElapsedMs = 0; // the trailer's value: the end of what the file plays
    std::string failure;    // what went wrong, as the system said it; empty when nothing did
};

class RecordingFileWriter {
public:
    RecordingFileWriter() = default;
    ~RecordingFileWriter();
    RecordingFileWriter(const RecordingFileWriter&) = delete;
    RecordingFileWriter& operator=(const RecordingFileWriter&) = delete;

    // Creates or empties the file, makes it executable and writes PlayerImage (exactly
    // kPlayerImageSize bytes) and DataMarker. False when the file cannot be opened or written.
    bool open(const std::string& path, std::span<const std::uint8_t> playerImage);

    // Appends the completed frames of buffer, compressed, and "(0^_^0)", then keeps only the frame
    // under construction. Does nothing when no frame is complete. False when the chunk was not
    // written (the frames are dropped all the same).
    bool flush(FrameBuffer& buffer);
    // The same for completed frames held elsewhere (whole frames only); lastElapsedMs is that of
    // the last of them. `consumed` learns how many of the bytes the compression has read, as it
    // goes. False when the chunk was not written (now or after an earlier failure).
    bool writeChunk(std::span<const std::uint8_t> completedFrames, std::int32_t lastElapsedMs,
                    const std::function<void(std::size_t)>& consumed = {});

    // The end sequence: the last chunk (when a frame was completed since the last flush), the
    // trailer (the elapsed time of the last frame stored and pictureHeader), then DataMarker, the
    // WAV file at wavPath compressed as one block, "luYinWenJian" and recordingTail (exactly
    // kRecordingTailSize bytes); closes the file. A sound that cannot be read, or that does not
    // fit on the disk, is left out: the file then carries an empty sound.
    FinishResult finish(FrameBuffer& buffer, const std::array<std::uint8_t, kBmpHeaderSize>& pictureHeader,
                        const std::string& wavPath, std::span<const std::uint8_t> recordingTail);

    // The same end for a file whose chunks are all written already (resume).
    FinishResult finish(const std::array<std::uint8_t, kBmpHeaderSize>& pictureHeader, const std::string& wavPath,
                        std::span<const std::uint8_t> recordingTail);

    // Opens a RecordingFile that an earlier writer left unfinished, cut back to wholeSize bytes
    // (its head and whole chunks), to be finished with finish(); lastElapsedMs is the time of the
    // last frame those chunks hold. Never creates a file nor follows a link. False when it cannot
    // be opened or is shorter than that.
    bool resume(const std::string& path, off_t wholeSize, std::int32_t lastElapsedMs);

    bool isOpen() const { return fd_ >= 0; }
    // False once a write has failed (disk full, ...). Any thread may ask.
    bool ok() const { return !failed_; }
    // What went wrong, as the system said it. Only for the thread that writes.
    const std::string& failure() const { return failure_; }

private:
    enum class EndResult { Written, SoundUnreadable, WriteFailed };

    // Closes any file and forgets its state, as before a first open.
    void startAfresh(std::int32_t lastElapsedMs);
    bool writeBytes(std::span<const std::uint8_t> bytes);
    bool fail(const std::string& reason);
    EndResult writeFailed();
    bool cutBackTo(off_t size);
    EndResult writeEnd(const std::array<std::uint8_t, kBmpHeaderSize>& pictureHeader, const std::string& wavPath,
                       std::span<const std::uint8_t> recordingTail);
    bool close();

    int fd_ = -1;
    off_t written_ = 0;        // the file's size as written
    off_t stored_ = 0;         // the file's size up to its last whole part
    bool damaged_ = false;     // bytes behind stored_ could not be cut off
    std::atomic<bool> failed_ = false;
    std::string failure_;
    std::int32_t lastStoredElapsedMs_ = 0;
};

} // namespace vornakel::recording
