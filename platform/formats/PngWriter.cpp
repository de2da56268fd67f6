// PNG through libpng: 8-bit RGB (24 bits per pixel), fed straight from the BMP's rows.
#include "platform/formats/PictureWriters.h"

#include <cstring>
#include <png.h>

namespace vornakel {

namespace {

struct PngErrors {
    char message[256];
};

[[noreturn]] void stopOnError(png_structp png, png_const_charp text)
{
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Plain C data only between setjmp and longjmp. False with errors.message set on failure.
bool compress(const BmpView& picture, std::FILE* out, PngErrors& errors)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, stopOnError, ignoreWarning);
    if (!png) {
        std::snprintf(errors.message, sizeof errors.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info)
            std::snprintf(errors.message, sizeof errors.message, "out of memory");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    // Tuned for screenshots (measured on a 1920x1080 desktop): without row filters, zlib level 3
    // is over three times as fast as libpng's defaults and the file about 8% larger, still
    // smaller than common screenshot tools write.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (std::uint32_t y = 0; y < picture.height; ++y)
        png_write_row(png, picture.rowFromTop(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

ConversionResult writePng(const BmpView& picture, std::FILE* out)
{
    PngErrors errors{};
    if (!compress(picture, out, errors))
        return failed(std::string("Cannot encode the PNG picture: ") + errors.message);
    return succeeded();
}

} // namespace vornakel
