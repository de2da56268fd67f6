/*
 * Converts FrameHeader and RowPatchHeader to and from their little-endian bytes. Signed fields are
 * written as their unsigned bit patterns and cast back on reading, so negative cursor coordinates
 * and elapsed times survive the round trip unchanged.
 */
#include "recording/format/FrameRecords.h"

#include "platform/core/BmpImage.h"

namespace vornakel::recording {

void writeFrameHeader(std::uint8_t* out, const FrameHeader& header)
{
    writeLe16(out, std::uint16_t(header.cursor.x));
    writeLe16(out + 2, std::uint16_t(header.cursor.y));
    writeLe32(out + 4, std::uint32_t(header.elapsedMs));
    writeLe16(out + 8, std::uint16_t(header.rowPatchCount));
}

FrameHeader readFrameHeader(const std::uint8_t* in)
{
    FrameHeader header;
    header.cursor.x = std::int16_t(readLe16(in));
    header.cursor.y = std::int16_t(readLe16(in + 2));
    header.elapsedMs = std::int32_t(readLe32(in + 4));
    header.rowPatchCount = std::int16_t(readLe16(in + 8));
    return header;
}

void writeRowPatchHeader(std::uint8_t* out, const RowPatchHeader& header)
{
    writeLe32(out, std::uint32_t(header.start));
    writeLe16(out + 4, std::uint16_t(header.length));
}

RowPatchHeader readRowPatchHeader(const std::uint8_t* in)
{
    return {std::int32_t(readLe32(in)), std::int16_t(readLe16(in + 4))};
}

} // namespace vornakel::recording
