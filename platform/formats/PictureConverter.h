#pragma once
// Converts a 24-bit BMP file into one of the nine other picture formats that screenshots are
// saved in. Pure code: no Qt, no X11.
#include <string>

namespace vornakel {

enum class PictureFormat { Jpeg, Tiff, Png, Ppm, Pgm, Pbm, Pcx, Pics, Sgi };

struct ConversionResult {
    bool ok = false;
    std::string error; // a message for the user when !ok
};

// Reads sourceBmpPath (a 24-bit uncompressed BMP, bottom-up or top-down) and writes targetPath in
// the given format. The target appears only when it was written completely: on any failure no
// file is left at targetPath (an existing one stays untouched) and no temporary file remains.
// jpegQuality (0 to 100) is used by PictureFormat::Jpeg only.
ConversionResult convertBmpFile(const std::string& sourceBmpPath, const std::string& targetPath,
                                PictureFormat format, int jpegQuality = 75);

} // namespace vornakel
