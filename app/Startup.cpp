#include "app/Startup.h"

#include "app/Hotkeys.h"
#include "app/MainCommands.h"
#include "app/MainCreation.h"
#include "app/MainWindow.h"
#include "app/OptionsWindow.h"
#include "app/ProgramFolderCheck.h"
#include "app/RegionCapture.h"
#include "app/ScreenCaptures.h"
#include "app/SubsystemCommands.h"
#include "picture/PictureGlobals.h"
#include "platform/ExitSignals.h"
#include "recording/RecordingControl.h"
#include "recording/UnfinishedRecordings.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace vornakel {

namespace {

// Steps 1 and 2 of both exits.
void releaseSystemWideResources()
{
    destroyRegionOverlay();
    unregisterMainHotkeys();
}

} // namespace

void InitGlobals()
{
    // Nothing to create: the channel ranking arrays of the saturation routine are per call inside
    // the pixel module, and every other global is created by the event that needs it.
}

// Releases the long-lived buffers in the order their subsystems were listed; the recording's go
// first, after its thread has finished.
void FreeGlobals()
{
    FreeRecordingGlobals();
    freeOptionsGlobals();
    FreePictureGlobals();
}

int RunStartupRoutine() { return 0; }

int ProgramMain(QApplication& application)
{
    InitGlobals();
    qAddPostRoutine(FreeGlobals);
    // Either exit ends the message loop; a running recording is stopped and its file finished
    // while the windows still exist.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { FinishRecordingAtExit(); });
    RunStartupRoutine();
    // MainWindow ends the program when it closes, even while other windows stay open.
    application.setQuitOnLastWindowClosed(false);
    auto window = std::make_unique<MainWindow>();
    QObject::connect(window.get(), &MainWindow::destroying, [] {
        OnMainDestroying();
        QCoreApplication::quit();
    });
    // A logout, a shutdown or Ctrl+C ends the program as closing MainWindow does: a running
    // recording is stopped and its file finished first.
    handleExitSignals([] {
        if (MainWindow* main = mainWindow())
            main->close();
        else
            QCoreApplication::quit();
    });
    connectSubsystemCommands();
    installMainCommands(*window);
    OnMainCreated();
    prepareScreenCaptures();
    window->show();
    QTimer::singleShot(0, window.get(), [shown = window.get()] { warnAboutUnwritableProgramFolders(shown); });
    QTimer::singleShot(0, window.get(), [shown = window.get()] { recoverUnfinishedRecordings(shown); });
    return application.exec();
}

void ExitProgram()
{
    releaseSystemWideResources();
    QCoreApplication::quit();
}

void OnMainDestroying() { releaseSystemWideResources(); }

} // namespace vornakel
