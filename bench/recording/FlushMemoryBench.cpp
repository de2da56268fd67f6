// flush_memory_bench <file.exe> <seconds> [frames per second]: the real recording thread on a
// made-up 1920x1080 screen that changes whole every pass (a video playing full screen), so that
// FrameBuffer fills and is flushed every few seconds. Prints the peak resident memory of this
// process; recording_figures then tells the chunks written and the longest gap between
// consecutive frame times, the capture gap that a flush causes.
#include "platform/core/Paths.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingScreen.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

using namespace vornakel;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
int framesPerSecond = 30;

// Every pass a new picture: bands of flat colour and, in one row of four, noise, so that the
// chunks compress about as well as a busy desktop's.
class MovingScreen : public RecordingScreen {
public:
    int width() override { return kWidth; }
    int height() override { return kHeight; }
    ScreenPoint cursorPosition() override { return {pass_ % kWidth, 0}; }
    bool snapshot(BmpImage& out) override
    {
        std::this_thread::sleep_until(next_);
        next_ += std::chrono::microseconds(1'000'000 / framesPerSecond);
        if (out.size() != bmpFileSize(kWidth, kHeight))
            out = makeBmpImage(kWidth, kHeight);
        const std::size_t stride = bmpRowStride(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = out.data() + kBmpHeaderSize + std::size_t(y) * stride;
            if (y % 4 == 0)
                for (int x = 0; x < 3 * kWidth; ++x)
                    row[x] = std::uint8_t(rng_());
            else
                std::fill(row, row + 3 * kWidth, std::uint8_t(pass_ + y / 64));
        }
        ++pass_;
        return true;
    }

private:
    int pass_ = 0;
    std::minstd_rand rng_{1};
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <file.exe> <seconds> [frames per second]\n", argv[0]);
        return 2;
    }
    const std::string path = std::filesystem::absolute(argv[1]).string();
    const int seconds = std::atoi(argv[2]);
    if (argc > 3)
        framesPerSecond = std::atoi(argv[3]);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    setProgramDirectoryForTesting(folder);
    std::filesystem::create_directories(folder + "/录象文件");

    setRecordingScreenFactoryForTesting([] { return std::make_unique<MovingScreen>(); });
    LaunchRecordingThread(path);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    RequestRecordingStop();
    waitForRecordingThread();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf("peak_rss_mb=%.1f\n", double(usage.ru_maxrss) / 1024.0);
    FreeRecordingGlobals();
    return 0;
}
