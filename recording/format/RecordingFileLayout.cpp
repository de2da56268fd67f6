/*
 * Builds the trailer from the last snapshot's own header when it starts with 'BM', else from a new
 * header for the screen's size.
 */
#include "recording/format/RecordingFileLayout.h"

#include <algorithm>

namespace vornakel::recording {

Trailer makeTrailer(std::int32_t lastElapsedMs, std::span<const std::uint8_t> lastSnapshot,
                    std::uint32_t screenWidth, std::uint32_t screenHeight)
{
    Trailer trailer;
    trailer.lastElapsedMs = lastElapsedMs;
    // The size is checked first, so the two signature bytes and the copy stay inside the span.
    if (lastSnapshot.size() >= kBmpHeaderSize && lastSnapshot[0] == 'B' && lastSnapshot[1] == 'M')
        std::copy_n(lastSnapshot.begin(), kBmpHeaderSize, trailer.header.begin());
    else
        writeBmpHeader(trailer.header.data(), screenWidth, screenHeight);
    return trailer;
}

} // namespace vornakel::recording
