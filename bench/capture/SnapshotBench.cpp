// The whole 1920x1080 screen: our snapshot as a BmpImage, the raw MIT-SHM grab it starts from, and
// Qt's QScreen::grabWindow(0); then the BGRX to BMP conversion alone, in memory, with each row
// packer. Run under an X server (a private Xvfb, see README.md).
#include "platform/ScreenCapture.h"
#include "platform/core/PixelRows.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <benchmark/benchmark.h>

namespace {

using vornakel::BgrxRowPacker;
using vornakel::BmpImage;
using vornakel::ScreenCapture;

void SnapshotAsBmpImage(benchmark::State& state)
{
    ScreenCapture capture;
    BmpImage image;
    for (auto _ : state) {
        capture.snapshot(image);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetLabel(std::to_string(capture.width()) + "x" + std::to_string(capture.height()));
}
BENCHMARK(SnapshotAsBmpImage)->Unit(benchmark::kMillisecond);

void RawSharedMemoryGrab(benchmark::State& state)
{
    ScreenCapture capture;
    std::size_t stride = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(capture.grabRawBgrx(0, 0, capture.width(), capture.height(), stride));
    state.SetLabel(capture.usesSharedMemory() ? "MIT-SHM" : "GetImage");
}
BENCHMARK(RawSharedMemoryGrab)->Unit(benchmark::kMillisecond);

void QScreenGrabWindow(benchmark::State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap pixmap = screen->grabWindow(0);
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}
BENCHMARK(QScreenGrabWindow)->Unit(benchmark::kMillisecond);

// bmpFromBgrx's work with the given row packer, on a 1920x1080 frame in memory.
void PackFrame(benchmark::State& state, BgrxRowPacker pack)
{
    if (!pack) {
        state.SkipWithError("no such packer on this processor");
        return;
    }
    const std::uint32_t width = 1920, height = 1080;
    std::vector<std::uint8_t> frame(std::size_t(width) * height * 4, 0x5A);
    BmpImage image(vornakel::bmpFileSize(width, height));
    const std::size_t stride = vornakel::bmpRowStride(width);
    for (auto _ : state) {
        for (std::uint32_t y = 0; y < height; ++y)
            pack(frame.data() + std::size_t(width) * 4 * y, image.data() + vornakel::kBmpHeaderSize + stride * (height - 1 - y),
                 width);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK_CAPTURE(PackFrame, portable, vornakel::packBgrxRowPortable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PackFrame, ssse3, vornakel::ssse3BgrxRowPacker())->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
