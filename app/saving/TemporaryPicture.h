#pragma once
// "temp.bmp", the BMP that every conversion of a saved picture reads, and the two ways a picture
// is saved: written directly as BMP, or converted from "temp.bmp".
#include "platform/core/BmpImage.h"
#include "platform/formats/PictureConverter.h"

#include <string>

namespace vornakel {

// "temp.bmp" in the folder for temporary files; empty when there is no such folder.
std::string temporaryBmpPath();

struct TemporaryBmp {
    std::string path;
    std::string error; // why it was not written; empty when it was
};
// Writes the picture as "temp.bmp".
TemporaryBmp writeTemporaryBmp(const BmpImage& picture);

// Each returns why the file was not saved, or empty text when it was.
std::string saveBmpFile(const BmpImage& picture, const std::string& target);
// Through "temp.bmp"; nothing is converted when "temp.bmp" could not be written.
std::string saveConvertedFile(const BmpImage& picture, const std::string& target, PictureFormat format);

} // namespace vornakel
