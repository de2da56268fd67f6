/*
 * Builds the recordings folder path under the program path and creates the folder when it is
 * missing.
 */
#include "recording/RecordingFolder.h"

#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace vornakel {

std::string recordingsFolder() { return programPath(std::string("\\") + kRecordingsFolderName); }

std::string ensureRecordingsFolder()
{
    const std::string folder = recordingsFolder();
    // The path is returned whether or not createDirectory succeeds.
    if (findDirectoryName(folder) != kRecordingsFolderName)
        createDirectory(folder);
    return folder;
}

} // namespace vornakel
