#pragma once
// One writer per picture format. Each writes the whole picture to an open stream and reports
// failures of its encoder; errors of the stream itself are checked by whoever closes it.
#include "platform/core/BmpImage.h"
#include "platform/formats/BmpFileRows.h"
#include "platform/formats/PictureConverter.h"

#include <cstdio>

namespace vornakel {

// JPEG, PNG and TIFF read the picture from the open BMP file themselves, a band at a time, and
// encode it in strips side by side (0: as many as the picture's size makes worth while).
ConversionResult writeJpeg(const BmpSource& picture, std::FILE* out, int quality, unsigned strips = 0);
ConversionResult writePng(const BmpSource& picture, std::FILE* out, unsigned bands = 0);
ConversionResult writeTiff(const BmpSource& picture, std::FILE* out);
ConversionResult writePpm(const BmpView& picture, std::FILE* out);
ConversionResult writePgm(const BmpView& picture, std::FILE* out);
ConversionResult writePbm(const BmpView& picture, std::FILE* out);
ConversionResult writePcx(const BmpView& picture, std::FILE* out);
ConversionResult writeSgi(const BmpView& picture, std::FILE* out);
ConversionResult writePict(const BmpView& picture, std::FILE* out);

// Shorthands for the writers' results.
inline ConversionResult succeeded() { return {true, {}}; }
inline ConversionResult failed(std::string message) { return {false, std::move(message)}; }

} // namespace vornakel
