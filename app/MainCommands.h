#pragma once
// MainWindow's commands: the menu bar, MainToolbar's 16 buttons and the small routines behind them.
// Commands that other parts of the program own are reached through MainCommandHooks, which those
// parts fill in at start-up; an empty hook does nothing.
#include <functional>
#include <optional>

class QWidget;

namespace vornakel {

class Canvas;
class MainWindow;

struct MainCommandHooks {
    std::function<void()> startRecording;        // StartRecording
    std::function<void()> stopRecording;         // StopRecording (F5, MainWindow activated)
    std::function<void()> playRecording;         // PlayRecording (menu item "播放录象")
    std::function<void()> chooseAndRunRecording; // toolbar button 1: as PlayRecording, folder not created
    std::function<void()> audioOptions;          // menu item "录音选项": AudioSettingsWindow unless OptionsWindow is open
    std::function<void(QWidget& window, Canvas& canvas)> savePictureAs; // SavePictureAs
    // OptionsWindow with MainWindow as parent: modal without a tab, or modeless on the given tab.
    std::function<void(bool modal, std::optional<int> tab)> openOptionsWindow;
    std::function<void()> openPictureProcessor;  // PictureProcessorWindow, modal, parent MainWindow
};

MainCommandHooks& mainCommandHooks();

template <typename Hook, typename... Args> void runCommandHook(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

// Builds the menu bar and MainToolbar's buttons and connects MainWindow's activation.
void installMainCommands(MainWindow& window);

// Index of a toolbar button, 0-based, separators counted.
void OnMainToolbarClick(int index);

void OnMenuStartRecording();
void OnMenuFullScreen();
void OnMenuWindowCapture();
void OnMenuRegionCapture();
void OnMenuPictureProcessor();
void OnMenuSavePicture();
void OnMenuClearPicture();
void OnMenuAudioOptions();
void OnMenuSaveOptions();
void OnMenuHotkeyOptions();
void OnMenuAdvancedOptions();
void OnMenuAbout();
void OnMainActivated();

// The two tests for an empty MainCanvas; they differ on purpose.
bool hasPictureToSave(int width, int height);  // no picture when width <= 2 and height <= 2
bool hasPictureToClear(int width, int height); // a picture only when width > 2 and height > 2

// Toolbar button 8 and the menu item "清除图片".
void ClearPicture();

} // namespace vornakel
