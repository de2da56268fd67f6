#include "recording/format/FrameDecoder.h"

#include "recording/format/Compression.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vornakel::recording {

FrameDecoder::FrameDecoder(const RecordingLayout& layout)
    : layout_(layout)
    , width_(bmpWidth16(layout.trailer.header))
    , height_(bmpHeight16(layout.trailer.header))
{
    if (width_ == 0 || height_ == 0)
        throw RecordingFormatError("recording without a picture size");
    // Checked before the picture is allocated: the trailer alone must not decide how much.
    if (!pictureFitsFrameRecords(width_, height_))
        throw RecordingFormatError("its pictures of " + std::to_string(width_) + " x " + std::to_string(height_)
                                   + " pixels are larger than a recording can hold");
    picture_.assign(bmpFileSize(width_, height_), 0);
    std::copy(layout.trailer.header.begin(), layout.trailer.header.end(), picture_.begin());
}

bool FrameDecoder::loadChunkWithFrames()
{
    while (offset_ == chunk_.size()) {
        if (nextChunk_ == layout_.chunks.size())
            return false;
        chunk_ = decompressBlock(layout_.chunks[nextChunk_++], kFrameBufferCapacity);
        offset_ = 0;
    }
    return true;
}

std::optional<FrameHeader> FrameDecoder::peek()
{
    if (!loadChunkWithFrames())
        return std::nullopt;
    if (chunk_.size() - offset_ < kFrameHeaderSize)
        throw RecordingFormatError("frame cut off in its chunk");
    return readFrameHeader(chunk_.data() + offset_);
}

std::optional<FrameHeader> FrameDecoder::next()
{
    const auto header = peek();
    if (!header)
        return std::nullopt;
    if (header->rowPatchCount < 0)
        throw RecordingFormatError("damaged frame header");
    std::size_t at = offset_ + kFrameHeaderSize;
    for (int i = 0; i < header->rowPatchCount; ++i) {
        if (chunk_.size() - at < kRowPatchHeaderSize)
            throw RecordingFormatError("row patch cut off in its chunk");
        const RowPatchHeader patch = readRowPatchHeader(chunk_.data() + at);
        at += kRowPatchHeaderSize;
        const auto length = std::size_t(std::uint16_t(patch.length));
        const auto target = std::int64_t(patch.start) - 1;
        if (patch.length <= 0 || target < std::int64_t(kBmpHeaderSize)
            || std::uint64_t(target) + length > picture_.size() || chunk_.size() - at < length)
            throw RecordingFormatError("damaged row patch");
        std::memcpy(picture_.data() + target, chunk_.data() + at, length);
        at += length;
    }
    offset_ = at;
    return header;
}

} // namespace vornakel::recording
