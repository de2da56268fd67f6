/*
 * Compresses into one growing output buffer: the constructor sizes it from deflateBound, write
 * runs deflate until its input is taken and doubles the buffer when full, and restart keeps the
 * output, so that streams sit back to back.
 */
#include "platform/formats/DeflateStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vornakel {

DeflateStream::DeflateStream(int level, int windowBits, std::size_t input, int strategy)
    : started_(deflateInit2(&stream_, level, Z_DEFLATED, windowBits, 8, strategy) == Z_OK)
{
    if (!started_)
        return;
    // The input is capped to fit deflateBound's uLong argument, and the floor of 64 bytes leaves
    // room even when input is 0.
    capacity_ = std::max<std::size_t>(deflateBound(&stream_, uLong(std::min<std::size_t>(input, ULONG_MAX / 2))), 64);
    output_.reset(new std::uint8_t[capacity_]);
}

DeflateStream::~DeflateStream()
{
    if (started_)
        deflateEnd(&stream_);
}

bool DeflateStream::write(const std::uint8_t* data, std::size_t size, int flush)
{
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = uInt(size);
    for (;;) {
        if (size_ == capacity_) {
            std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity_ * 2]);
            std::memcpy(larger.get(), output_.get(), size_);
            output_ = std::move(larger);
            capacity_ *= 2;
        }
        // avail_out is a uInt, so a single call gets at most UINT_MAX bytes of room even in a
        // larger buffer.
        const std::size_t room = std::min<std::size_t>(capacity_ - size_, UINT_MAX);
        stream_.next_out = output_.get() + size_;
        stream_.avail_out = uInt(room);
        const int status = deflate(&stream_, flush);
        size_ += room - stream_.avail_out;
        if (status == Z_STREAM_ERROR)
            return false;
        // Done when all input is taken and deflate had room to spare (so nothing is held back).
        if (flush == Z_FINISH ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out > 0)
            return true;
    }
}

} // namespace vornakel
