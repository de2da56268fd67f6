// convert_bmp <format> <source.bmp> <target>: runs one conversion as a whole process, for timing
// against other tools. format: jpg tiff png ppm pgm pbm pcx pics sgi.
#include "platform/formats/PictureConverter.h"

#include <cstdio>
#include <map>
#include <string>

int main(int argc, char** argv)
{
    using vornakel::PictureFormat;
    const std::map<std::string, PictureFormat> formats = {
        {"jpg", PictureFormat::Jpeg}, {"tiff", PictureFormat::Tiff}, {"png", PictureFormat::Png},
        {"ppm", PictureFormat::Ppm},  {"pgm", PictureFormat::Pgm},   {"pbm", PictureFormat::Pbm},
        {"pcx", PictureFormat::Pcx},  {"pics", PictureFormat::Pics}, {"sgi", PictureFormat::Sgi}};
    const auto format = argc == 4 ? formats.find(argv[1]) : formats.end();
    if (format == formats.end()) {
        std::fprintf(stderr, "usage: convert_bmp jpg|tiff|png|ppm|pgm|pbm|pcx|pics|sgi SOURCE.bmp TARGET\n");
        return 2;
    }
    const vornakel::ConversionResult result = vornakel::convertBmpFile(argv[2], argv[3], format->second);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
