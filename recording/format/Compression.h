#pragma once
// The byte compression of RecordingFiles (zstd), for the frame chunks and the audio alike. Every
// compressed block is one self-delimiting zstd frame that records its decompressed size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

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

// Decompresses one block as a stream, so that only what is asked for is ever made: the bytes
// behind it are neither decompressed nor checked.
class BlockDecompressor {
public:
    // Throws RecordingFormatError when the bytes are not one whole block; std::bad_alloc.
    explicit BlockDecompressor(std::span<const std::uint8_t> block);
    ~BlockDecompressor();
    BlockDecompressor(const BlockDecompressor&) = delete;
    BlockDecompressor& operator=(const BlockDecompressor&) = delete;

    // The decompressed size the block records; nothing when it records none.
    std::optional<std::uint64_t> declaredSize() const { return declaredSize_; }
    // Fills `out` with the next bytes; fewer only where the block ends. Throws RecordingFormatError
    // when it is damaged.
    std::size_t read(std::span<std::uint8_t> out);
    // Whether the whole block has been read and found sound.
    bool ended() const { return ended_; }

private:
    std::unique_ptr<ZSTD_DCtx_s, std::size_t (*)(ZSTD_DCtx_s*)> context_;
    std::span<const std::uint8_t> block_;
    std::size_t consumed_ = 0;
    std::optional<std::uint64_t> declaredSize_;
    bool ended_ = false;
};

// Reads a whole block into `out`, which must be as large as its declared size, and checks that it
// is exactly that long. Returns the size. Throws RecordingFormatError when the block is damaged,
// records no size, or would be larger than out.
std::size_t decompressBlockInto(std::span<const std::uint8_t> block, std::span<std::uint8_t> out);

// Decompresses exactly one whole block. Throws RecordingFormatError when it is damaged, does not
// record its size, or would be larger than maxSize.
std::vector<std::uint8_t> decompressBlock(std::span<const std::uint8_t> block, std::size_t maxSize);

} // namespace vornakel::recording
