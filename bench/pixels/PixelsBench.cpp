// The pixel routines on a 3840 x 2160 picture, next to a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "picture/pixels/ColourRoutines.h"
#include "picture/pixels/Rotations.h"
#include "RandomPicture.h"

namespace {

using namespace vornakel;
using namespace vornakel::pixels;

// The routines take the size apart from the bytes, so these must match what randomPicture builds.
constexpr int kWidth = bench::kPictureWidth;
constexpr int kHeight = bench::kPictureHeight;

const BmpImage& picture()
{
    // Built on first use and shared by every benchmark; run calls it before its timed loop.
    static const BmpImage image = bench::randomPicture();
    return image;
}

void finish(benchmark::State& state)
{
    // Every iteration counts the whole BmpImage, header included, so each routine's rate compares
    // directly with BM_Memcpy's.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(picture().size()));
}

void BM_Memcpy(benchmark::State& state)
{
    const BmpImage& source = picture();
    BmpImage target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        // The target is never read, so ClobberMemory keeps the copy from being dropped.
        benchmark::ClobberMemory();
    }
    finish(state);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// What every routine pays at least: a new BmpImage holding the bytes.
void BM_CopyIntoNewImage(benchmark::State& state)
{
    const BmpImage& source = picture();
    for (auto _ : state) {
        BmpImage copy(source.begin(), source.end());
        benchmark::DoNotOptimize(copy.data());
    }
    finish(state);
}
BENCHMARK(BM_CopyIntoNewImage)->Unit(benchmark::kMillisecond);

template <class Routine>
void run(benchmark::State& state, Routine routine)
{
    const BmpImage& source = picture(); // built before the clock starts
    for (auto _ : state) {
        // Allocating and freeing each result is timed together with the routine.
        BmpImage result = routine(source);
        benchmark::DoNotOptimize(result.data());
    }
    finish(state);
}

void BM_Brightness(benchmark::State& state)
{
    // state.range(0) is the amount given by Arg, 37 or -37, and the lambda reads it on every call.
    run(state, [&](const BmpImage& s) { return ApplyBrightness(s, kWidth, kHeight, int(state.range(0))); });
}
BENCHMARK(BM_Brightness)->Arg(37)->Arg(-37)->Unit(benchmark::kMillisecond);

void BM_ChannelShift(benchmark::State& state)
{
    run(state, [&](const BmpImage& s) {
        // Only the channel at kRedChannelOffset is shifted.
        return ApplyChannelShift(s, kWidth, kHeight, int(state.range(0)), kRedChannelOffset);
    });
}
BENCHMARK(BM_ChannelShift)->Arg(37)->Arg(-37)->Unit(benchmark::kMillisecond);

void BM_Contrast(benchmark::State& state)
{
    run(state, [&](const BmpImage& s) { return ApplyContrast(s, kWidth, kHeight, int(state.range(0))); });
}
BENCHMARK(BM_Contrast)->Arg(37)->Arg(-37)->Unit(benchmark::kMillisecond);

void BM_Saturation(benchmark::State& state)
{
    run(state, [&](const BmpImage& s) { return ApplySaturation(s, kWidth, kHeight, int(state.range(0))); });
}
BENCHMARK(BM_Saturation)->Arg(37)->Arg(-37)->Unit(benchmark::kMillisecond);

void BM_RotateLeft(benchmark::State& state)
{
    // Rotations take no amount, so they are registered without Arg.
    run(state, [](const BmpImage& s) { return RotatePictureLeft(s, kWidth, kHeight); });
}
BENCHMARK(BM_RotateLeft)->Unit(benchmark::kMillisecond);

void BM_RotateRight(benchmark::State& state)
{
    run(state, [](const BmpImage& s) { return RotatePictureRight(s, kWidth, kHeight); });
}
BENCHMARK(BM_RotateRight)->Unit(benchmark::kMillisecond);

void BM_Rotate180(benchmark::State& state)
{
    run(state, [](const BmpImage& s) { return RotatePicture180(s, kWidth, kHeight); });
}
BENCHMARK(BM_Rotate180)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which reads the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
