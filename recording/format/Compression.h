#pragma once
// The byte compression of RecordingFiles (zstd), for the frame chunks and the audio alike. Every
// compressed block is one self-delimiting zstd frame that records its decompressed size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vornakel::recording {

// Compresses the bytes where they are: a prefix of a larger buffer is passed as a subspan.
std::vector<std::uint8_t> compressBytes(std::span<const std::uint8_t> bytes);

// Length of the compressed block at the start of `bytes`, or 0 when they do not begin with a
// whole one.
std::size_t compressedBlockSize(std::span<const std::uint8_t> bytes);

// Decompresses exactly one whole block. Throws RecordingFormatError when it is damaged, does not
// record its size, or would be larger than maxSize.
std::vector<std::uint8_t> decompressBlock(std::span<const std::uint8_t> block, std::size_t maxSize);

} // namespace vornakel::recording
