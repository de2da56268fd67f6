// Does what F10 does after its 300 ms wait, in automatic JPEG mode: the screen into MainCanvas
// through the hidden RegionOverlay, then AutoSaveCapture ("temp.bmp" in TMPDIR, JPEG at quality 75
// into the folder given). MainWindow is created but never shown.
//
//   capture_f10 PROGRAM_DIR SHOTS_DIR     (DISPLAY names the screen)
#include "app/AutoSave.h"
#include "app/MainWindow.h"
#include "app/ScreenCaptures.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: capture_f10 PROGRAM_DIR SHOTS_DIR\n");
        return 2;
    }
    using namespace vornakel;
    // The widgets need an application, not a window system: the screen is read through xcb.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    setProgramDirectoryForTesting(argv[1]);
    const std::string settings = programPath(kSaveSettingsFile);
    writeIniValue(settings, kSaveSection, kSaveMethodKey, "auto");
    writeIniValue(settings, kSaveSection, kSavePathKey, argv[2]);
    writeIniValue(settings, kSaveSection, kSaveModeKey, "jpg");
    MainWindow window;
    copyFullScreenIntoMainCanvas(window);
    AutoSaveCapture();
    return window.mainCanvas()->width() > 0 ? 0 : 1;
}
