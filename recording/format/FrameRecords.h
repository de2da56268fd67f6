#pragma once
// The two records that frames are made of, little-endian as they stand in a chunk.
// FrameHeader (10 bytes): cursor x, cursor y (int16), elapsed ms (int32), RowPatch count (int16).
// RowPatch (6 + length bytes): 1-based start offset in the BmpImage (int32), length (int16), bytes.
#include <cstddef>
#include <cstdint>

namespace vornakel::recording {

inline constexpr std::size_t kFrameHeaderSize = 10;
inline constexpr std::size_t kRowPatchHeaderSize = 6;

// The largest pictures the records can describe: a RowPatch's length (up to 3 x width) and a
// frame's RowPatch count (up to the height) are signed 16-bit numbers.
inline constexpr std::uint64_t kMaxRecordField = 32767;
constexpr bool pictureFitsFrameRecords(std::uint64_t width, std::uint64_t height)
{
    return width * 3 <= kMaxRecordField && height <= kMaxRecordField;
}

struct CursorPosition {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const CursorPosition&) const = default;
};

struct FrameHeader {
    CursorPosition cursor;
    std::int32_t elapsedMs = 0;
    std::int16_t rowPatchCount = 0;
    bool operator==(const FrameHeader&) const = default;
};

struct RowPatchHeader {
    std::int32_t start = 0; // 0-based BmpImage offset of the first byte, plus 1
    std::int16_t length = 0;
};

void writeFrameHeader(std::uint8_t* out, const FrameHeader& header);
FrameHeader readFrameHeader(const std::uint8_t* in);
void writeRowPatchHeader(std::uint8_t* out, const RowPatchHeader& header);
RowPatchHeader readRowPatchHeader(const std::uint8_t* in);

} // namespace vornakel::recording
