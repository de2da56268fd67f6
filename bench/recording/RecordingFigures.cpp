// recording_figures <file.exe> [gap ms]: reads a RecordingFile back and prints one line of key=value
// figures: stored frames, the span they cover and frames per second, bytes, chunks (each one a
// flush of FrameBuffer), the longest gap between consecutive frame times and the gap that 99% of
// the gaps do not exceed. Runs apart from the
// recorder, so that reading the file is not charged to the recording. With a gap in milliseconds,
// first lists every gap at least that long: the times of the frames on either side and the
// RowPatches of the frame before it.
#include "platform/core/Files.h"
#include "recording/format/FrameDecoder.h"
#include "recording/format/RecordingFileReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

using namespace vornakel;

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <file.exe> [gap ms]\n", argv[0]);
        return 2;
    }
    try {
        const auto file = readWholeFile(argv[1]);
        const recording::RecordingLayout layout = recording::readRecordingLayout(file);
        // Only the headers are wanted, but next() is what walks from frame to frame.
        recording::FrameDecoder decoder(layout);
        std::size_t frames = 0;
        const std::int32_t listFrom = argc == 3 ? std::atoi(argv[2]) : 0;
        std::int32_t first = 0, previous = 0, longestGap = 0, previousCount = 0;
        std::vector<std::int32_t> gaps;
        while (const auto header = decoder.next()) {
            if (frames++ == 0)
                first = header->elapsedMs;
            else
                gaps.push_back(header->elapsedMs - previous);
            if (frames > 1 && listFrom > 0 && header->elapsedMs - previous >= listFrom)
                std::printf("gap %d ms: %d .. %d, after a frame of %d RowPatches\n", header->elapsedMs - previous,
                            previous, header->elapsedMs, previousCount);
            previous = header->elapsedMs;
            previousCount = header->rowPatchCount;
        }
        const double span = double(previous - first) / 1000.0;
        std::sort(gaps.begin(), gaps.end());
        if (!gaps.empty())
            longestGap = gaps.back();
        const std::int32_t p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
        std::printf("frames=%zu seconds=%.2f fps=%.1f bytes=%zu chunks=%zu longest_gap_ms=%d p99_gap_ms=%d\n", frames,
                    span, span > 0 ? double(frames - 1) / span : 0.0, file.size(), layout.chunks.size(), longestGap, p99);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
