// recording_bench <file.exe> <seconds>: records the X screen named by DISPLAY with the program's
// recording thread (no sound server needed) and prints one line of key=value figures: grabs
// (whole snapshots and bands) per second, CPU seconds of the frame loop and of this process, the
// time from the stop request to the finished file and the peak resident memory of this process.
// It exits without reading the file back: recording_figures does that, in a process of its own.
#include "platform/core/Paths.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingScreen.h"

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

// With VORNAKEL_PASS_LOG=<file>, what the loop did when, written out after the recording: one line
// per event, milliseconds since the start, the event and the rows grabbed. Tells a gap in which
// the loop was busy from one in which the screen did not change; the thread's CPU milliseconds,
// page faults and involuntary switches so far tell working from waiting for the processor.
struct PassEvent {
    double ms;
    const char* what;
    int rows;
    double cpuMs;
    long faults;
    long preempted;
};
std::vector<PassEvent> passLog;
bool logPasses = false;
const auto benchStart = std::chrono::steady_clock::now();

void logEvent(const char* what, int rows = 0)
{
    // Bounded: a loop that spins (a lost X server) must not eat the machine's memory.
    if (!logPasses || passLog.size() >= passLog.capacity())
        return;
    rusage thread{};
    getrusage(RUSAGE_THREAD, &thread);
    passLog.push_back({std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - benchStart).count(),
                       what, rows, threadCpuSeconds() * 1000.0, thread.ru_minflt, thread.ru_nivcsw});
}

class CountingScreen : public RecordingScreen {
public:
    int width() override { return screen_->width(); }
    int height() override { return screen_->height(); }
    ScreenPoint cursorPosition() override
    {
        loopCpuSeconds = threadCpuSeconds();
        logEvent("pass");
        return screen_->cursorPosition();
    }
    bool snapshot(BmpImage& out) override
    {
        ++grabs;
        logEvent("grab", height());
        const bool taken = screen_->snapshot(out);
        logEvent("grabbed");
        return taken;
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
        logEvent("grab", band.bottom - band.top);
        const bool taken = screen_->grabRows(band, picture);
        logEvent("grabbed");
        return taken;
    }
    bool resized() override { return screen_->resized(); }
    void waitForChange(std::chrono::milliseconds timeout) override
    {
        logEvent("wait");
        screen_->waitForChange(timeout);
        logEvent("waited");
    }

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
    const char* passLogPath = std::getenv("VORNAKEL_PASS_LOG");
    logPasses = passLogPath != nullptr;
    if (logPasses)
        passLog.reserve(std::size_t(seconds) * 4000);
    setRecordingScreenFactoryForTesting([] { return std::make_unique<CountingScreen>(); });
    logEvent("launch");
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

    std::printf("grabs_per_s=%.1f loop_cpu=%.2f cpu=%.2f finish_s=%.2f peak_rss_mb=%.1f\n", double(grabs) / seconds,
                loopCpuSeconds.load(), cpu, finishSeconds, peakMb);
    if (logPasses) {
        if (FILE* log = std::fopen(passLogPath, "w")) {
            for (const PassEvent& e : passLog)
                std::fprintf(log, "%.2f %s %d %.2f %ld %ld\n", e.ms, e.what, e.rows, e.cpuMs, e.faults, e.preempted);
            std::fclose(log);
        }
    }
    FreeRecordingGlobals();
    return 0;
}
