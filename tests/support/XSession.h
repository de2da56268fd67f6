#pragma once
// A private desktop for tests that run programs: Xvfb (1920x1080x24 unless told) with openbox,
// optionally a private PulseAudio with a 440 Hz test tone (or what is played) as default source,
// a temporary program directory with a copy of the program under test, and helpers to drive it
// with xdotool and read the screen back with ImageMagick. Everything started is stopped in the destructor, also when a
// test fails.
#include "platform/core/BmpImage.h"

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vornakel::testing {

struct CommandResult {
    int exitCode = -1;
    std::string output; // stdout
};

// A picture read back by an independent decoder (ImageMagick), top row first, RGB.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* pixel(int x, int y) const { return rgb.data() + (std::size_t(y) * width + x) * 3; }
    RgbPicture crop(int x, int y, int w, int h) const;
    bool operator==(const RgbPicture&) const = default;
};

// The text as one shell word.
std::string shellQuote(const std::string& text);

// Decodes any file ImageMagick reads (or the screen, with "x:root") into RGB.
std::optional<RgbPicture> decodeWithImageMagick(const std::string& source);
// The BmpImage's pixels as RGB, top row first.
RgbPicture rgbFromBmp(const BmpImage& bmp);

class XSession {
public:
    struct Options {
        bool withWindowManager = true;
        bool withSound = false;
        // The default source is the monitor of the default sink, so that what a test plays is
        // recorded, instead of the 440 Hz tone. The sink suspends after a second with nothing to
        // play or record, as on a desktop.
        bool recordPlayedSound = false;
        std::string screen = "1920x1080x24"; // Xvfb's -screen 0 argument
        // Monitors that divide the screen, each as `xrandr --setmonitor` takes its geometry
        // ("1280/338x1024/270+0+0"); none: the screen is one monitor.
        std::vector<std::string> monitors{};
        // The program under test, copied into programDir() as "vornakel"; none when empty.
        std::string program{};
    };
    XSession();
    explicit XSession(Options options);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }
    const std::string& directory() const { return directory_; }    // scratch folder of this session
    const std::string& programDir() const { return programDir_; }  // holds the copy of the program
    const std::string& tempDir() const { return tempDir_; }        // the program's TMPDIR
    std::string programPath(const std::string& name) const { return programDir_ + "/" + name; }
    // File where the fake browser records every URL it was asked to open, one per line.
    std::string openedUrlsFile() const { return directory_ + "/opened-urls"; }

    // Environment for child processes: DISPLAY, XDG_RUNTIME_DIR, HOME, TMPDIR, PATH with the fake
    // browser first, PULSE_SERVER.
    std::vector<std::string> environment() const;

    // Runs a shell command in this session's environment and waits for it.
    CommandResult run(const std::string& command) const;
    // xdotool with these arguments.
    CommandResult xdotool(const std::string& arguments) const;

    // Starts the copy of the program from the program directory; extraEnvironment is added as
    // NAME=value (replacing the session's own value of NAME).
    void startProgram(const std::vector<std::string>& extraEnvironment = {});
    // Starts another executable file as the session's program (a recording's player, say).
    void startProgramFile(const std::string& path, const std::vector<std::string>& extraEnvironment = {});
    // The program's standard output and error, of every start.
    std::string programLogFile() const { return directory_ + "/program.log"; }
    // Waits for the program to end; its wait status, or nothing on timeout.
    std::optional<int> waitProgramStatus(std::chrono::milliseconds timeout);
    // Waits for the program to end; its exit code (128 + signal when killed), or nothing on timeout.
    std::optional<int> waitProgramExit(std::chrono::milliseconds timeout);
    pid_t programPid() const { return programPid_; }
    // What the program that ended last used (its peak memory in ru_maxrss, in KB).
    const rusage& programUsage() const { return programUsage_; }
    // Ends the X server under the running program, as a logout or a crash of the server does.
    void endX() { stop(xPid_); }
    void endSound() { stop(pulsePid_); }

    // Waits until a visible window with this exact title exists; its id or 0.
    unsigned long waitForWindow(const std::string& title, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until no visible window has this exact title.
    bool waitForNoWindow(const std::string& title, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Client area of the window in root coordinates.
    std::optional<Geometry> windowGeometry(unsigned long window) const;

    // The whole screen read by ImageMagick's import.
    std::optional<RgbPicture> grabScreen() const;
    // The screen once two grabs in a row agree: windows just mapped, raised or uncovered have
    // painted, and the window manager has drawn their frames.
    std::optional<RgbPicture> grabSettledScreen() const;

    // Waits until the predicate holds, polling.
    template <typename Predicate>
    static bool waitUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (predicate())
                return true;
            sleepMs(50);
        }
        return predicate();
    }
    static void sleepMs(int milliseconds);

    std::string pulseServer() const { return pulseServer_; }

private:
    pid_t spawn(const std::vector<std::string>& argv, const std::string& logFile,
                const std::vector<std::string>& extraEnvironment = {}, int displayFdOut = -1) const;
    void startX();
    void startWindowManager();
    void startSound();
    void stop(pid_t& pid);

    Options options_;
    std::string directory_;
    std::string programDir_;
    std::string tempDir_;
    std::string runtimeDir_;
    std::string display_;
    std::string pulseServer_;
    pid_t xPid_ = -1;
    pid_t wmPid_ = -1;
    pid_t pulsePid_ = -1;
    pid_t programPid_ = -1;
    rusage programUsage_{};
};

} // namespace vornakel::testing
