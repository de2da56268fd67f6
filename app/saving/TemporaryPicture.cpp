/*
 * Writes pictures either directly as BMP or through "temp.bmp" in the private temporary folder,
 * which saveConvertedFile then passes to convertBmpFile. Each function returns error text that is
 * empty on success.
 */
#include "app/saving/TemporaryPicture.h"

#include "platform/core/Files.h"
#include "platform/core/TemporaryFolder.h"

namespace vornakel {

namespace {

constexpr int kJpegQuality = 75;

}

std::string temporaryBmpPath() { return temporaryFilePath("temp.bmp"); }

TemporaryBmp writeTemporaryBmp(const BmpImage& picture)
{
    const PrivateFolder folder = temporaryFolder();
    // Without a folder there is no path, and the folder's own error becomes the reason.
    if (folder.path.empty())
        return {{}, folder.error};
    TemporaryBmp written{folder.path + "temp.bmp", {}};
    overwriteFile(written.path, picture, &written.error);
    return written;
}

std::string saveBmpFile(const BmpImage& picture, const std::string& target)
{
    std::string error;
    writeWholeFile(target, picture, &error);
    return error;
}

std::string saveConvertedFile(const BmpImage& picture, const std::string& target, PictureFormat format)
{
    const TemporaryBmp source = writeTemporaryBmp(picture);
    if (!source.error.empty())
        return source.error;
    // Only the conversion's error text is kept, and kJpegQuality is passed whatever the format.
    return convertBmpFile(source.path, target, format, kJpegQuality).error;
}

} // namespace vornakel
