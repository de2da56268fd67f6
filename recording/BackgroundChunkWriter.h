#pragma once
// Flushes FrameBuffer without stalling the frame loop for the compression: FrameBuffer hands its
// completed frames over together with their storage and goes on in a second one, while a thread
// of its own compresses them and appends them to the file. As the compression reads the frames it
// gives their pages back (all but the first few MB), so the two storages together hold little more
// than one FrameBuffer.
// Chunks reach the file whole and in order, exactly as a direct flush writes them.
//
// Thread-safety: flush and wait belong to the recording thread. The writer must not be used
// otherwise until wait() has returned.
#include "recording/format/FrameBuffer.h"
#include "recording/format/PageBuffer.h"
#include "recording/format/RecordingFileWriter.h"

#include <cstddef>
#include <functional>
#include <thread>

namespace vornakel {

class BackgroundChunkWriter {
public:
    // onWriteFailure runs on the writing thread when a chunk could not be written.
    BackgroundChunkWriter(recording::RecordingFileWriter& writer, std::size_t capacity,
                          std::function<void()> onWriteFailure);
    ~BackgroundChunkWriter();
    BackgroundChunkWriter(const BackgroundChunkWriter&) = delete;
    BackgroundChunkWriter& operator=(const BackgroundChunkWriter&) = delete;

    // Waits for the previous chunk, takes the completed frames out of buffer and starts writing
    // them.
    void flush(recording::FrameBuffer& buffer);
    // Until the last chunk is in the file.
    void wait();

private:
    recording::RecordingFileWriter& writer_;
    std::function<void()> onWriteFailure_;
    recording::PageBuffer spare_;
    recording::FrameBuffer::Handover pending_;
    std::thread worker_;
};

} // namespace vornakel
