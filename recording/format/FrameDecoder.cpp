/*
 * Rebuilds a recording's pictures frame by frame. The constructor makes a BMP-sized picture that
 * starts with the trailer's header. next() decompresses the layout's chunks one at a time into a
 * reused buffer, reads each FrameHeader and copies the frame's RowPatches into that picture.
 * peek() reads the same header without moving on; both share the chunk offset and the next chunk's
 * index.
 */
#include "recording/format/FrameDecoder.h"

#include "platform/core/PictureLimits.h"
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
    // Checked before the picture is allocated: the trailer alone must not decide how much. No
    // screen recorded is larger than the pictures the program opens.
    if (!pictureFitsFrameRecords(width_, height_) || !pictureSizeFits(width_, height_))
        throw RecordingFormatError("its pictures of " + std::to_string(width_) + " x " + std::to_string(height_)
                                   + " pixels are larger than a recording can hold");
    picture_.assign(bmpFileSize(width_, height_), 0);
    // Only the header bytes come from the trailer; every pixel stays zero until a RowPatch writes
    // it.
    std::copy(layout.trailer.header.begin(), layout.trailer.header.end(), picture_.begin());
}

bool FrameDecoder::loadChunkWithFrames()
{
    // A loop, not a single check: a chunk that decompresses to zero bytes leaves offset_ equal to
    // chunkSize_, so the next chunk is loaded at once.
    while (offset_ == chunkSize_) {
        if (nextChunk_ == layout_.chunks.size())
            return false;
        // As large as FrameBuffer, the most a chunk may hold; left uninitialised, its memory is
        // taken only as far as the chunks really fill it.
        if (!chunk_)
            chunk_.reset(new std::uint8_t[kFrameBufferCapacity]);
        chunkSize_ = 0;
        chunkSize_ = decompressBlockInto(layout_.chunks[nextChunk_++], {chunk_.get(), kFrameBufferCapacity});
        offset_ = 0;
    }
    return true;
}

std::optional<FrameHeader> FrameDecoder::peek()
{
    if (!loadChunkWithFrames())
        return std::nullopt;
    // Each frame must lie wholly inside one chunk, so fewer bytes left than a header needs counts
    // as damage.
    if (chunkSize_ - offset_ < kFrameHeaderSize)
        throw RecordingFormatError("frame cut off in its chunk");
    return readFrameHeader(chunk_.get() + offset_);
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
        if (chunkSize_ - at < kRowPatchHeaderSize)
            throw RecordingFormatError("row patch cut off in its chunk");
        const RowPatchHeader patch = readRowPatchHeader(chunk_.get() + at);
        at += kRowPatchHeaderSize;
        const auto length = std::size_t(std::uint16_t(patch.length));
        // patch.start counts from 1, so start 1001 writes at byte 1000; a target inside the BMP
        // header, beyond the picture, or longer than the chunk still holds is rejected.
        const auto target = std::int64_t(patch.start) - 1;
        if (patch.length <= 0 || target < std::int64_t(kBmpHeaderSize)
            || std::uint64_t(target) + length > picture_.size() || chunkSize_ - at < length)
            throw RecordingFormatError("damaged row patch");
        std::memcpy(picture_.data() + target, chunk_.get() + at, length);
        at += length;
    }
    // The offset moves only after every patch is applied, so a throw leaves the decoder at this
    // frame's header.
    offset_ = at;
    return header;
}

} // namespace vornakel::recording
