#include "app/saving/TemporaryPicture.h"

#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace vornakel {

std::string temporaryBmpPath() { return temporaryFolder() + "temp.bmp"; }

std::string writeTemporaryBmp(const BmpImage& picture)
{
    const std::string path = temporaryBmpPath();
    overwriteFile(path, picture);
    return path;
}

} // namespace vornakel
