// One pass of the frame-difference encoder over a 1920 x 1080 snapshot: the recording thread's
// hot path, which has about 16 ms per pass at 60 snapshots a second.
#include "recording/format/FrameEncoder.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace vornakel;
using namespace vornakel::recording;

namespace {

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

BmpImage desktopLikePicture()
{
    BmpImage picture = makeBmpImage(kWidth, kHeight);
    std::mt19937 rng(1);
    for (std::size_t i = kBmpHeaderSize; i < picture.size(); ++i)
        picture[i] = std::uint8_t(rng() % 4 == 0 ? rng() : 0xC0);
    return picture;
}

// changedRows rows, each changed at its first and last pixel (the worst case for one row).
void encodePass(benchmark::State& state)
{
    const BmpImage previous = desktopLikePicture();
    BmpImage current = previous;
    const auto changedRows = std::size_t(state.range(0));
    const std::size_t stride = bmpRowStride(kWidth);
    for (std::size_t r = 0; r < changedRows; ++r) {
        current[kBmpHeaderSize + r * stride] ^= 0xFF;
        current[kBmpHeaderSize + r * stride + 3 * kWidth - 1] ^= 0xFF;
    }
    FrameBuffer buffer;
    FrameEncoder encoder(buffer, [](FrameBuffer& b) { b.dropCompletedFrames(); }, [] { return 0; });
    std::int16_t x = 0;
    for (auto _ : state) {
        // A moved pointer makes every pass a frame; dropping it keeps the buffer from filling.
        benchmark::DoNotOptimize(encoder.addSnapshot(previous, current, {++x, 0}));
        buffer.dropCompletedFrames();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(previous.size()));
}

} // namespace

BENCHMARK(encodePass)->Arg(0)->Arg(40)->Arg(1080)->Unit(benchmark::kMicrosecond);
