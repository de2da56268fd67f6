#include "recording/format/Compression.h"

#include "recording/format/RecordingFileLayout.h"

#include <zstd.h>

#include <memory>
#include <new>

namespace vornakel::recording {

namespace {

// Fast level: a flush of a full FrameBuffer stalls the frame loop while it runs.
constexpr int kCompressionLevel = 1;

} // namespace

std::vector<std::uint8_t> compressBytes(std::span<const std::uint8_t> bytes)
{
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
    if (!context)
        throw std::bad_alloc();
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, kCompressionLevel);
    // A checksum lets the player tell a damaged file from a valid one.
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    std::vector<std::uint8_t> out(ZSTD_compressBound(bytes.size()));
    const std::size_t written = ZSTD_compress2(context.get(), out.data(), out.size(), bytes.data(), bytes.size());
    if (ZSTD_isError(written))
        throw std::runtime_error(std::string("compression failed: ") + ZSTD_getErrorName(written));
    out.resize(written);
    return out;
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
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    const std::size_t got = ZSTD_decompress(out.data(), out.size(), block.data(), block.size());
    if (ZSTD_isError(got) || got != out.size())
        throw RecordingFormatError("damaged compressed block");
    return out;
}

} // namespace vornakel::recording
