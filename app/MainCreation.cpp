#include "app/MainCreation.h"

#include "app/Hotkeys.h"
#include "app/MainWindow.h"
#include "app/Skin.h"
#include "app/UpdateNotice.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"
#include "platform/core/ProgramFolders.h"
#include "recording/AudioFormatSettings.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingHost.h"

#include <QLayout>
#include <QLineEdit>

#include <string>

namespace vornakel {

namespace {

// Client height as the window's layout gives it now, also before the window is first shown.
int currentClientHeight(MainWindow& window)
{
    if (QLayout* layout = window.layout())
        layout->setGeometry(window.rect());
    // Before the window is shown the layout may leave the menu bar out of its sums (it does on
    // X11), so the bar's own height is taken off by hand: nothing else lies outside the client area.
    const QWidget* menu = window.menuWidget();
    return window.height() - (menu && menu->isVisibleTo(&window) ? menu->sizeHint().height() : 0);
}

void setClientHeight(MainWindow& window, int clientHeight)
{
    window.resize(window.width(), window.height() + clientHeight - currentClientHeight(window));
    currentClientHeight(window);
}

// Returns false when the file was found broken and the start ran again from the top.
bool applyAudioFormatSettings(MainWindow& window, int depth);

void runOnMainCreated(int depth)
{
    MainWindow* window = mainWindow();
    if (!window)
        return;
    // 1. Skin.
    ApplySkin(9);
    // 2. Client area 545 pixels high.
    setClientHeight(*window, 545);
    // 3-4. Recordings and screenshots folders.
    ensureProgramFolder(kRecordingsFolder);
    ensureProgramFolder(kScreenshotsFolder);
    // 5. Audio format.
    if (!applyAudioFormatSettings(*window, depth))
        return;
    // 6. No recording runs yet.
    attachRecordingWindow(window, &window->audioRecorder());
    RecordingActive = 0;
    // 7. MainCanvas holds no picture.
    moveControl(*window->mainCanvas(), {}, {}, 2, 2);
    // 8-9. Global hot keys and their hook.
    registerMainHotkeys(*window);
    hookHotkeyMessage(*window);
    // 10. Update notice.
    RunUpdateNotice(window->noticeVersionBox()->text().toStdString());
}

bool applyAudioFormatSettings(MainWindow& window, int depth)
{
    const std::string file = audioFormatSettingsPath();
    AudioRecorder& recorder = window.audioRecorder();
    if (fileExists(file)) {
        const AudioFormat stored = readAudioFormatSettings();
        // A file that cannot be deleted would come back with the same zeros: repair once only.
        if (stored.channels == 0 && stored.sampleRate == 0 && stored.sampleSize == 0 && depth == 0) {
            deleteFile(file);
            showMessageBox(&window, QStringLiteral("配置文件不正确，按 “确定”按钮初始化配置文件！"), 0);
            runOnMainCreated(depth + 1);
            return false;
        }
        recorder.setFormat(stored.channels, stored.sampleRate, stored.sampleSize);
        return true;
    }
    writeAudioFormatSettings(recorder.format());
    return true;
}

} // namespace

void OnMainCreated() { runOnMainCreated(0); }

} // namespace vornakel
