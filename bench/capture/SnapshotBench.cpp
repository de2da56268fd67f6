// The whole 1920x1080 screen: our snapshot as a BmpImage, the raw MIT-SHM grab it starts from, and
// Qt's QScreen::grabWindow(0). Run under an X server (a private Xvfb, see README.md).
#include "platform/ScreenCapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <benchmark/benchmark.h>

namespace {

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
