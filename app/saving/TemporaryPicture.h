#pragma once
// "temp.bmp": the BMP that every conversion of a saved picture reads.
#include "platform/core/BmpImage.h"

#include <string>

namespace vornakel {

// "temp.bmp" in the folder for temporary files.
std::string temporaryBmpPath();

// Writes the picture as "temp.bmp" and returns its path.
std::string writeTemporaryBmp(const BmpImage& picture);

} // namespace vornakel
