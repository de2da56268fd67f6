#include "app/SubsystemCommands.h"

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "app/OptionsWindow.h"
#include "app/SavePicture.h"
#include "picture/PictureProcessorWindow.h"

namespace vornakel {

void connectSubsystemCommands()
{
    MainCommandHooks& hooks = mainCommandHooks();
    hooks.savePictureAs = [](QWidget& window, Canvas& canvas) { SavePictureAs(&window, canvas); };
    hooks.openOptionsWindow = [](bool modal, std::optional<int> tab) { openOptionsWindow(modal, tab); };
    hooks.openPictureProcessor = [] {
        if (MainWindow* window = mainWindow())
            openPictureProcessor(window, *window->mainCanvas());
    };
}

} // namespace vornakel
