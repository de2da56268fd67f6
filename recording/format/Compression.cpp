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

BlockDecompressor::BlockDecompressor(std::span<const std::uint8_t> block)
    : context_(ZSTD_createDCtx(), &ZSTD_freeDCtx)
    , block_(block)
{
    if (!context_)
        throw std::bad_alloc();
    if (compressedBlockSize(block) != block.size())
        throw RecordingFormatError("damaged compressed block");
    const unsigned long long size = ZSTD_getFrameContentSize(block.data(), block.size());
    if (size == ZSTD_CONTENTSIZE_ERROR)
        throw RecordingFormatError("damaged compressed block");
    if (size != ZSTD_CONTENTSIZE_UNKNOWN)
        declaredSize_ = size;
}

BlockDecompressor::~BlockDecompressor() = default;

std::size_t BlockDecompressor::read(std::span<std::uint8_t> out)
{
    std::size_t produced = 0;
    while (produced < out.size() && !ended_) {
        ZSTD_inBuffer in{block_.data(), block_.size(), consumed_};
        ZSTD_outBuffer target{out.data(), out.size(), produced};
        const std::size_t result = ZSTD_decompressStream(context_.get(), &target, &in);
        if (ZSTD_isError(result))
            throw RecordingFormatError("damaged compressed block");
        const bool progressed = target.pos != produced || in.pos != consumed_;
        produced = target.pos;
        consumed_ = in.pos;
        if (result == 0)
            ended_ = true;
        else if (!progressed) // cut off
            throw RecordingFormatError("damaged compressed block");
    }
    return produced;
}

std::size_t decompressBlockInto(std::span<const std::uint8_t> block, std::span<std::uint8_t> out)
{
    BlockDecompressor decompressor(block);
    const auto size = decompressor.declaredSize();
    if (!size)
        throw RecordingFormatError("compressed block without a valid size");
    if (*size > out.size())
        throw RecordingFormatError("compressed block larger than allowed");
    // One byte more than declared must not come: the block is checked to its end.
    std::uint8_t beyond = 0;
    if (decompressor.read(out.first(std::size_t(*size))) != *size || decompressor.read({&beyond, 1}) != 0
        || !decompressor.ended())
        throw RecordingFormatError("damaged compressed block");
    return std::size_t(*size);
}

std::vector<std::uint8_t> decompressBlock(std::span<const std::uint8_t> block, std::size_t maxSize)
{
    BlockDecompressor decompressor(block);
    const auto size = decompressor.declaredSize();
    if (!size)
        throw RecordingFormatError("compressed block without a valid size");
    if (*size > maxSize)
        throw RecordingFormatError("compressed block larger than allowed");
    // The declared size is only a claim: the buffer grows with what really comes out, so a
    // damaged block cannot make us allocate more than its bytes can fill.
    std::vector<std::uint8_t> out;
    std::size_t produced = 0;
    while (!decompressor.ended()) {
        out.resize(std::min<std::size_t>(std::size_t(*size) + 1, std::max(kFirstOutputSize, out.size() * 2)));
        produced += decompressor.read(std::span(out).subspan(produced));
        if (produced > *size)
            break;
    }
    if (produced != *size)
        throw RecordingFormatError("damaged compressed block");
    out.resize(produced);
    return out;
}

} // namespace vornakel::recording
