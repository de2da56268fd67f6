// Does what F10 does after its 300 ms wait, in automatic JPEG mode: the screen into MainCanvas
// through the hidden RegionOverlay, then AutoSaveCapture ("temp.bmp" in TMPDIR, JPEG at quality 75
// into the folder given). MainWindow is created but never shown.
//
//   capture_f10 PROGRAM_DIR SHOTS_DIR [REPEATS [breakdown]]     (DISPLAY names the screen)
//
// Prints on stdout, in milliseconds: startup_ms (QApplication and MainWindow), f10_ms (the first
// F10's work, from after the wait to the JPEG on disk) and, with REPEATS > 1, f10_again_ms for
// each further one. With "breakdown" each is timed step by step instead (step_*_ms for the first,
// again_*_ms for the others), through the same calls AutoSaveCapture makes.
#include "app/AutoSave.h"
#include "app/saving/TemporaryPicture.h"
#include "app/MainWindow.h"
#include "app/ScreenCaptures.h"
#include "platform/core/Files.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"
#include "platform/formats/PictureConverter.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const char* name, double milliseconds) { std::printf("%s=%.2f\n", name, milliseconds); }

// The steps of copyFullScreenIntoMainCanvas and AutoSaveCapture's JPEG path, one by one.
void timeStepByStep(vornakel::MainWindow& window, const std::string& shots, bool first)
{
    using namespace vornakel;
    const std::string prefix = first ? "step_" : "again_";
    const auto stamp = [&](const char* step, Clock::time_point& start) {
        report((prefix + step + "_ms").c_str(), millisecondsSince(start));
        start = Clock::now();
    };
    auto start = Clock::now();
    copyFullScreenIntoMainCanvas(window);
    stamp("copy", start);
    const BmpImage picture = window.mainCanvas()->picture();
    stamp("picture", start);
    overwriteFile(temporaryBmpPath(), picture);
    stamp("temp_bmp", start);
    convertBmpFile(temporaryBmpPath(), shots + "/breakdown.jpg", PictureFormat::Jpeg, 75);
    stamp("jpeg", start);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: capture_f10 PROGRAM_DIR SHOTS_DIR [REPEATS [breakdown]]\n");
        return 2;
    }
    using namespace vornakel;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 1;
    const bool breakdown = argc > 4 && std::string(argv[4]) == "breakdown";
    const auto processStart = Clock::now();
    // The widgets need an application, not a window system: the screen is read through xcb.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    setProgramDirectoryForTesting(argv[1]);
    const std::string settings = programPath(kSaveSettingsFile);
    writeIniValue(settings, kSaveSection, kSaveMethodKey, "auto");
    writeIniValue(settings, kSaveSection, kSavePathKey, argv[2]);
    writeIniValue(settings, kSaveSection, kSaveModeKey, "jpg");
    MainWindow window;
    prepareScreenCaptures(); // as the program does at start
    report("startup_ms", millisecondsSince(processStart));
    for (int i = 0; i < repeats; ++i) {
        if (breakdown) {
            timeStepByStep(window, argv[2], i == 0);
            continue;
        }
        const auto start = Clock::now();
        copyFullScreenIntoMainCanvas(window);
        AutoSaveCapture();
        report(i == 0 ? "f10_ms" : "f10_again_ms", millisecondsSince(start));
    }
    std::fflush(stdout);
    return window.mainCanvas()->width() > 0 ? 0 : 1;
}
