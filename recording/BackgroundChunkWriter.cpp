#include "recording/BackgroundChunkWriter.h"

#include <utility>

namespace vornakel {

BackgroundChunkWriter::BackgroundChunkWriter(recording::RecordingFileWriter& writer, std::size_t capacity)
    : writer_(writer)
{
    worker_ = std::thread([this, capacity] {
        try {
            pending_.resize(capacity);
        } catch (...) {
            // Without room for it the first flush allocates as it goes.
        }
    });
}

BackgroundChunkWriter::~BackgroundChunkWriter()
{
    if (worker_.joinable())
        worker_.join();
}

void BackgroundChunkWriter::flush(recording::FrameBuffer& buffer)
{
    wait();
    if (!buffer.hasCompletedFrames())
        return;
    const auto frames = buffer.completedFrames();
    // The second buffer keeps its storage from one flush to the next.
    pending_.assign(frames.begin(), frames.end());
    buffer.dropCompletedFrames();
    worker_ = std::thread([this] {
        try {
            writer_.writeChunk(pending_);
        } catch (...) {
            failure_ = std::current_exception();
        }
    });
}

void BackgroundChunkWriter::wait()
{
    if (worker_.joinable())
        worker_.join();
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

} // namespace vornakel
