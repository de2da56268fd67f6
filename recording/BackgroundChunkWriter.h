#pragma once
// Flushes FrameBuffer without stalling the frame loop for the compression: the completed frames
// are copied into a second buffer and compressed and appended on a thread of its own while the
// loop goes on. Chunks reach the file whole and in order, exactly as a direct flush writes them.
//
// Thread-safety: flush and wait belong to the recording thread. The writer must not be used
// otherwise until wait() has returned.
#include "recording/format/FrameBuffer.h"
#include "recording/format/RecordingFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace vornakel {

class BackgroundChunkWriter {
public:
    // Prepares the second buffer of that capacity in the background: fresh memory is slow to
    // touch for the first time, and the first flush must not pay for it.
    BackgroundChunkWriter(recording::RecordingFileWriter& writer, std::size_t capacity);
    ~BackgroundChunkWriter();
    BackgroundChunkWriter(const BackgroundChunkWriter&) = delete;
    BackgroundChunkWriter& operator=(const BackgroundChunkWriter&) = delete;

    // Waits for the previous chunk, takes the completed frames out of buffer and starts writing
    // them. Rethrows a failure of the previous chunk's compression.
    void flush(recording::FrameBuffer& buffer);
    // Until the last chunk is in the file. Rethrows a failure of its compression.
    void wait();

private:
    recording::RecordingFileWriter& writer_;
    std::vector<std::uint8_t> pending_;
    std::thread worker_;
    std::exception_ptr failure_;
};

} // namespace vornakel
