#pragma once
// zlib's deflate with its output gathered in memory, for the formats that compress their pixels
// in pieces side by side (PNG bands, TIFF strips).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <zlib.h>

namespace vornakel {

class DeflateStream {
public:
    // level, windowBits and strategy as deflateInit2 takes them: negative windowBits make raw
    // deflate data, positive ones a zlib stream with its header and check value. input: about how
    // many bytes will be written, to make room for their output at once.
    DeflateStream(int level, int windowBits, std::size_t input, int strategy = Z_DEFAULT_STRATEGY);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // False when zlib could not start (it is out of memory); then nothing else may be called.
    bool started() const { return started_; }
    // Compresses data onto the end of the output. flush as deflate takes it: Z_NO_FLUSH,
    // Z_SYNC_FLUSH (the output so far ends on a byte boundary) or Z_FINISH (the stream ends).
    // False on a failure of zlib; throws std::bad_alloc when the output cannot grow.
    bool write(const std::uint8_t* data, std::size_t size, int flush);
    // Begins a new stream, written after the output so far.
    void restart() { deflateReset(&stream_); }
    std::span<const std::uint8_t> output() const { return {output_.get(), size_}; }

private:
    z_stream stream_{};
    bool started_ = false;
    // Left uninitialised: memory is touched only where deflate writes, which on a large picture
    // costs less than filling it first.
    std::unique_ptr<std::uint8_t[]> output_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

} // namespace vornakel
