#include "recording/format/Compression.h"

#include "recording/format/RecordingFileLayout.h"

#include <zstd.h>

#include <algorithm>
#include <memory>
#include <new>

namespace vornakel::recording {

namespace {

// Fast level: a chunk must be compressed before the next one is full, and the last one while the
// user waits.
constexpr int kCompressionLevel = 1;

// Output room for the start of a decompression; it doubles as the output needs it.
constexpr std::size_t kFirstOutputSize = std::size_t(1) << 16;

void checked(std::size_t result)
{
    if (ZSTD_isError(result))
        throw std::runtime_error(std::string("compression failed: ") + ZSTD_getErrorName(result));
}

} // namespace

BlockCompressor::BlockCompressor(std::uint64_t size, Sink sink)
    : context_(ZSTD_createCCtx(), &ZSTD_freeCCtx)
    , sink_(std::move(sink))
{
    if (!context_)
        throw std::bad_alloc();
    checked(ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_compressionLevel, kCompressionLevel));
    // A checksum lets the player tell a damaged file from a valid one.
    checked(ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_checksumFlag, 1));
    // The block records its decompressed size, which the reader needs, and the compressor sizes
    // its window by it.
    checked(ZSTD_CCtx_setPledgedSrcSize(context_.get(), size));
    out_.resize(ZSTD_CStreamOutSize());
}

BlockCompressor::~BlockCompressor() = default;

bool BlockCompressor::add(std::span<const std::uint8_t> bytes) { return run(bytes, false); }

bool BlockCompressor::finish() { return run({}, true); }

bool BlockCompressor::run(std::span<const std::uint8_t> bytes, bool last)
{
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    for (;;) {
        ZSTD_outBuffer out{out_.data(), out_.size(), 0};
        const std::size_t left = ZSTD_compressStream2(context_.get(), &out, &in, last ? ZSTD_e_end : ZSTD_e_continue);
        checked(left);
        if (out.pos > 0 && !sink_({out_.data(), out.pos}))
            return false;
        if (last ? left == 0 : in.pos == in.size)
            return true;
    }
}

std::vector<std::uint8_t> compressBytes(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> block;
    BlockCompressor compressor(bytes.size(), [&block](std::span<const std::uint8_t> piece) {
        block.insert(block.end(), piece.begin(), piece.end());
        return true;
    });
    compressor.add(bytes);
    compressor.finish();
    return block;
}

std::size_t compressedBlockSize(std::span<const std::uint8_t> bytes)
{
    const std::size_t size = ZSTD_findFrameCompressedSize(bytes.data(), bytes.size());
    return ZSTD_isError(size) ? 0 : size;
}

std::vector<std::uint8_t> decompressBlock(std::span<const std::uint8_t> block, std::size_t maxSize)
{
    if (compressedBlockSize(block) != block.size())
        throw RecordingFormatError("damaged compressed block");
    const unsigned long long size = ZSTD_getFrameContentSize(block.data(), block.size());
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN)
        throw RecordingFormatError("compressed block without a valid size");
    if (size > maxSize)
        throw RecordingFormatError("compressed block larger than allowed");
    const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
    if (!context)
        throw std::bad_alloc();
    // The declared size is only a claim: the buffer grows with what really comes out, so a
    // damaged block cannot make us allocate more than its bytes can fill.
    std::vector<std::uint8_t> out(std::min<std::size_t>(std::size_t(size), kFirstOutputSize));
    ZSTD_inBuffer in{block.data(), block.size(), 0};
    std::size_t produced = 0, consumed = 0;
    for (;;) {
        ZSTD_outBuffer target{out.data(), out.size(), produced};
        const std::size_t result = ZSTD_decompressStream(context.get(), &target, &in);
        if (ZSTD_isError(result))
            throw RecordingFormatError("damaged compressed block");
        const bool progressed = target.pos != produced || in.pos != consumed;
        produced = target.pos;
        consumed = in.pos;
        if (result == 0)
            break;
        if (produced == out.size() && out.size() < size)
            out.resize(std::min<std::size_t>(std::size_t(size), out.size() * 2));
        else if (!progressed || in.pos == in.size) // more than declared, or cut off
            throw RecordingFormatError("damaged compressed block");
    }
    if (produced != size)
        throw RecordingFormatError("damaged compressed block");
    return out;
}

} // namespace vornakel::recording
