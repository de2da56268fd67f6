#pragma once
// The byte compression of RecordingFiles (zstd), for the frame chunks and the audio alike. Every
// compressed block is one self-delimiting zstd frame that records its decompressed size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

struct ZSTD_CCtx_s;

namespace vornakel::recording {

// Compresses bytes that arrive in pieces into one block, whose size is told in advance and
// recorded in it, exactly as compressBytes does for them in one piece. The compressed bytes go to
// the sink in pieces of about 128 KB as they are ready: no buffer of the block's size exists.
class BlockCompressor {
public:
    // Takes the next compressed piece; false when it could not be kept (a failed write).
    using Sink = std::function<bool(std::span<const std::uint8_t>)>;

    // Throws std::bad_alloc.
    BlockCompressor(std::uint64_t size, Sink sink);
    ~BlockCompressor();
    BlockCompressor(const BlockCompressor&) = delete;
    BlockCompressor& operator=(const BlockCompressor&) = delete;

    // False once the sink refused a piece. Throws std::runtime_error when the bytes go beyond the
    // size told, or the compression fails.
    bool add(std::span<const std::uint8_t> bytes);
    // Ends the block. Throws std::runtime_error when fewer bytes came than told.
    bool finish();

private:
    bool run(std::span<const std::uint8_t> bytes, bool last);

    std::unique_ptr<ZSTD_CCtx_s, std::size_t (*)(ZSTD_CCtx_s*)> context_;
    Sink sink_;
    std::vector<std::uint8_t> out_;
};

// Compresses the bytes where they are: a prefix of a larger buffer is passed as a subspan.
std::vector<std::uint8_t> compressBytes(std::span<const std::uint8_t> bytes);

// Length of the compressed block at the start of `bytes`, or 0 when they do not begin with a
// whole one.
std::size_t compressedBlockSize(std::span<const std::uint8_t> bytes);

// Decompresses exactly one whole block. Throws RecordingFormatError when it is damaged, does not
// record its size, or would be larger than maxSize.
std::vector<std::uint8_t> decompressBlock(std::span<const std::uint8_t> block, std::size_t maxSize);

} // namespace vornakel::recording
