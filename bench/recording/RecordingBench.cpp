// recording_bench <file.exe> <seconds>: records the X screen named by DISPLAY with the program's
// recording thread (no sound server needed), then reads the file back and prints one line of
// key=value figures: stored frames, frames per second, grabs (whole snapshots and bands) per
// second, CPU seconds of this process, bytes, chunks
// (each one a flush of FrameBuffer), the longest gap between consecutive frame times and the
// time from the stop request to the finished file, and the peak resident memory of this process.
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingScreen.h"
#include "recording/format/FrameDecoder.h"
#include "recording/format/RecordingFileReader.h"

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using namespace vornakel;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The X screen, counting the grabs the recording thread makes (whole snapshots and bands).
std::atomic<std::size_t> grabs{0};
// CPU seconds of the recording thread up to its last look at the pointer: the frame loop alone,
// without the buffers' set-up and the end sequence.
std::atomic<double> loopCpuSeconds{0};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class CountingScreen : public RecordingScreen {
public:
    int width() override { return screen_->width(); }
    int height() override { return screen_->height(); }
    ScreenPoint cursorPosition() override
    {
        loopCpuSeconds = threadCpuSeconds();
        return screen_->cursorPosition();
    }
    bool snapshot(BmpImage& out) override
    {
        ++grabs;
        return screen_->snapshot(out);
    }
    std::optional<RowBand> changedRows() override
    {
        if (wholeSnapshots)
            return std::nullopt;
        return screen_->changedRows();
    }
    bool grabRows(RowBand band, BmpImage& picture) override
    {
        ++grabs;
        return screen_->grabRows(band, picture);
    }
    bool resized() override { return screen_->resized(); }
    void waitForChange(std::chrono::milliseconds timeout) override { screen_->waitForChange(timeout); }

    // Set by VORNAKEL_WHOLE_SNAPSHOTS=1: a whole snapshot every pass, as without DAMAGE.
    static inline bool wholeSnapshots = false;

private:
    std::unique_ptr<RecordingScreen> screen_ = makeXRecordingScreen();
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file.exe> <seconds>\n", argv[0]);
        return 2;
    }
    const std::string path = std::filesystem::absolute(argv[1]).string();
    const int seconds = std::atoi(argv[2]);
    // "temp.wav" goes to a recordings folder beside the output.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    setProgramDirectoryForTesting(folder);
    std::filesystem::create_directories(folder + "/录象文件");

    const char* whole = std::getenv("VORNAKEL_WHOLE_SNAPSHOTS");
    CountingScreen::wholeSnapshots = whole && std::string(whole) == "1";
    setRecordingScreenFactoryForTesting([] { return std::make_unique<CountingScreen>(); });
    LaunchRecordingThread(path);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto stopAt = std::chrono::steady_clock::now();
    RequestRecordingStop();
    waitForRecordingThread();
    const double finishSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopAt).count();
    const double cpu = cpuSeconds();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;

    const auto file = readWholeFile(path);
    const recording::RecordingLayout layout = recording::readRecordingLayout(file);
    recording::FrameDecoder decoder(layout);
    std::size_t frames = 0;
    std::int32_t previous = 0;
    std::int32_t longestGap = 0;
    std::int32_t firstElapsed = 0;
    while (const auto header = decoder.next()) {
        if (frames == 0)
            firstElapsed = header->elapsedMs;
        else
            longestGap = std::max(longestGap, header->elapsedMs - previous);
        previous = header->elapsedMs;
        ++frames;
    }
    const double span = double(previous - firstElapsed) / 1000.0;
    std::printf("frames=%zu seconds=%.2f fps=%.1f grabs_per_s=%.1f loop_cpu=%.2f cpu=%.2f bytes=%zu chunks=%zu longest_gap_ms=%d finish_s=%.2f peak_rss_mb=%.1f\n",
                frames, span, span > 0 ? double(frames - 1) / span : 0.0, double(grabs) / seconds, loopCpuSeconds.load(), cpu,
                file.size(), layout.chunks.size(), longestGap, finishSeconds, peakMb);
    FreeRecordingGlobals();
    return 0;
}
