// TIFF through libtiff: 8-bit RGB, interleaved, Deflate-compressed strips, written through our
// stream.
#include "platform/formats/BmpRowReader.h"
#include "platform/formats/PictureWriters.h"

#include <cstdarg>
#include <sys/types.h>
#include <tiffio.h>

namespace vornakel {

namespace {

std::FILE* fileOf(thandle_t handle) { return static_cast<std::FILE*>(handle); }

tmsize_t readFile(thandle_t handle, void* data, tmsize_t size)
{
    return tmsize_t(std::fread(data, 1, std::size_t(size), fileOf(handle)));
}

tmsize_t writeFile(thandle_t handle, void* data, tmsize_t size)
{
    return tmsize_t(std::fwrite(data, 1, std::size_t(size), fileOf(handle)));
}

toff_t seekFile(thandle_t handle, toff_t offset, int whence)
{
    if (fseeko(fileOf(handle), off_t(offset), whence) != 0)
        return toff_t(-1);
    return toff_t(ftello(fileOf(handle)));
}

int keepFileOpen(thandle_t) { return 0; } // the stream belongs to the caller

toff_t fileSize(thandle_t handle)
{
    std::FILE* file = fileOf(handle);
    const off_t here = ftello(file);
    fseeko(file, 0, SEEK_END);
    const off_t size = ftello(file);
    fseeko(file, here, SEEK_SET);
    return toff_t(size);
}

int noMapping(thandle_t, void**, toff_t*) { return 0; }
void noUnmapping(thandle_t, void*, toff_t) {}

int keepError(TIFF*, void* userData, const char*, const char* format, va_list arguments)
{
    auto* message = static_cast<std::string*>(userData);
    if (message->empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, arguments);
        *message = text;
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

constexpr std::uint32_t kRowsPerStrip = 16;

} // namespace

ConversionResult writeTiff(const BmpView& picture, std::FILE* out)
{
    std::string message;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    TIFF* tiff = TIFFClientOpenExt("picture", "w", out, readFile, writeFile, seekFile, keepFileOpen, fileSize,
                                   noMapping, noUnmapping, options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return failed("Cannot start the TIFF picture: " + message);

    BmpRowReader rows(picture);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, rows.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rows.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Deflate at its fastest level (measured on a 1920x1080 desktop): as fast as writing the
    // pixels uncompressed, since far fewer bytes go to disk, and the file about 4% of the size.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    bool ok = true;
    for (std::uint32_t y = 0; ok && y < rows.height(); ++y)
        ok = TIFFWriteScanline(tiff, rows.rgb(y).data(), y, 0) == 1;
    ok = ok && TIFFWriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    if (!ok)
        return failed("Cannot encode the TIFF picture: " + (message.empty() ? std::string("write failed") : message));
    return succeeded();
}

} // namespace vornakel
