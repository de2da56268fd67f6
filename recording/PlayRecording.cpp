/*
 * Both playback entries share chooseAndRun and differ only in whether the recordings folder is
 * created before the open dialog starts in it.
 */
#include "recording/PlayRecording.h"

#include "platform/Dialogs.h"
#include "platform/RunFile.h"
#include "platform/core/ProgramFolders.h"
#include "recording/RecordingHost.h"

namespace vornakel {

namespace {

void chooseAndRun(const std::string& folder)
{
    FileDialogSpec spec;
    spec.filter = QStringLiteral("录象文件(*.exe)|*.exe");
    spec.initialFolder = QString::fromStdString(folder);
    spec.defaultExtension = QStringLiteral("exe");
    // A cancelled dialog runs nothing; the chosen path goes to runFile as it is.
    if (const auto file = askOpenFileName(recordingWindow(), spec))
        runFile(file->toStdString());
}

} // namespace

void PlayRecording() { chooseAndRun(ensureProgramFolder(kRecordingsFolder)); }

void PlayRecordingWithoutFolder() { chooseAndRun(programFolder(kRecordingsFolder)); }

} // namespace vornakel
