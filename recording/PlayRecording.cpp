#include "recording/PlayRecording.h"

#include "platform/Dialogs.h"
#include "platform/RunFile.h"
#include "recording/RecordingFolder.h"
#include "recording/RecordingHost.h"

namespace vornakel {

namespace {

void chooseAndRun(const std::string& folder)
{
    FileDialogSpec spec;
    spec.filter = QStringLiteral("录象文件(*.exe)|*.exe");
    spec.initialFolder = QString::fromStdString(folder);
    spec.defaultExtension = QStringLiteral("exe");
    if (const auto file = askOpenFileName(recordingWindow(), spec))
        runFile(file->toStdString());
}

} // namespace

void PlayRecording() { chooseAndRun(ensureRecordingsFolder()); }

void PlayRecordingWithoutFolder() { chooseAndRun(recordingsFolder()); }

} // namespace vornakel
