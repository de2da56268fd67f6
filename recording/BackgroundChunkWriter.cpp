#include "recording/BackgroundChunkWriter.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace vornakel {

namespace {

// The head of each storage stays in memory: at a flush the frame under construction moves there,
// and fresh pages would make the frame loop wait for the system to clear them. One full-screen
// frame fits.
constexpr std::size_t kResidentHead = 8 << 20;

} // namespace

BackgroundChunkWriter::BackgroundChunkWriter(recording::RecordingFileWriter& writer, std::size_t capacity,
                                             std::function<void()> onWriteFailure)
    : writer_(writer)
    , onWriteFailure_(std::move(onWriteFailure))
{
    try {
        // Address space but for its head: the other pages cost memory once frames are written.
        spare_ = recording::PageBuffer(capacity);
        std::fill_n(spare_.data(), std::min(kResidentHead, capacity), std::uint8_t(0));
    } catch (const std::bad_alloc&) {
        // Without it every flush compresses in place, with the loop waiting.
    }
}

BackgroundChunkWriter::~BackgroundChunkWriter() { wait(); }

void BackgroundChunkWriter::flush(recording::FrameBuffer& buffer)
{
    wait();
    if (!buffer.hasCompletedFrames())
        return;
    if (!writer_.ok() || spare_.size() == 0) {
        // Nothing more reaches the file after a failed chunk, and this drops the frames then.
        if (!writer_.flush(buffer) && writer_.isOpen() && onWriteFailure_)
            onWriteFailure_();
        return;
    }
    pending_ = buffer.handOverCompletedFrames(std::move(spare_));
    worker_ = std::thread([this] {
        recording::PageBuffer& storage = pending_.storage;
        const bool written = writer_.writeChunk(pending_.frames(), pending_.lastElapsedMs,
                                                [&storage](std::size_t consumed) { storage.release(kResidentHead, consumed); });
        storage.release(kResidentHead, storage.size());
        spare_ = std::move(storage);
        if (!written && onWriteFailure_)
            onWriteFailure_();
    });
}

void BackgroundChunkWriter::wait()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace vornakel
