/*
 * Fills mainCommandHooks with lambdas that forward each main command to its subsystem. MainWindow
 * is looked up each time a hook runs and is never captured, so a hook called without a MainWindow
 * gets nullptr.
 */
#include "app/SubsystemCommands.h"

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "app/OptionsWindow.h"
#include "app/saving/SavePicture.h"
#include "picture/PictureProcessorWindow.h"
#include "recording/AudioSettingsWindow.h"
#include "recording/PlayRecording.h"
#include "recording/RecordingControl.h"

namespace vornakel {

void connectSubsystemCommands()
{
    MainCommandHooks& hooks = mainCommandHooks();
    hooks.savePictureAs = [](QWidget& window, Canvas& canvas) { SavePictureAs(&window, canvas); };
    hooks.openOptionsWindow = [](bool modal, std::optional<int> tab) { openOptionsWindow(modal, tab); };
    hooks.startRecording = [] { StartRecording(); };
    hooks.stopRecording = [] { StopRecording(); };
    hooks.playRecording = [] { PlayRecording(); };
    hooks.chooseAndRunRecording = [] { PlayRecordingWithoutFolder(); };
    hooks.audioOptions = [] {
        // Audio settings open only when no options window exists; the refusal itself shows the
        // message to the user.
        if (!refuseAudioSettingsWhileOptionsOpen(mainWindow()))
            openAudioSettings(mainWindow());
    };
    hooks.openPictureProcessor = [] {
        // Without MainWindow the picture processor is not opened, because it needs MainWindow's
        // canvas.
        if (MainWindow* window = mainWindow())
            openPictureProcessor(window, *window->mainCanvas());
    };
}

} // namespace vornakel
