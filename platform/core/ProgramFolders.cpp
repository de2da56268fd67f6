/*
 * Builds paths of named folders in the program directory, creating one when the directory lookup
 * does not return its name.
 */
#include "platform/core/ProgramFolders.h"

#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace vornakel {

std::string programFolder(const char* name) { return programPath(std::string("\\") + name); }

std::string ensureProgramFolder(const char* name)
{
    const std::string folder = programFolder(name);
    if (findDirectoryName(folder) != name)
        createDirectory(folder);
    return folder;
}

} // namespace vornakel
