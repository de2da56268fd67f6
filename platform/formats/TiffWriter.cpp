// TIFF through libtiff: 8-bit RGB, interleaved, Deflate-compressed strips, written through our
// stream. The strips are compressed here, side by side, and handed to libtiff as they are.
#include "platform/formats/BmpFileRows.h"
#include "platform/formats/BmpRowReader.h"
#include "platform/formats/DeflateStream.h"
#include "platform/formats/PictureWriters.h"
#include "platform/formats/SideBySide.h"

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <new>
#include <sys/types.h>
#include <tiffio.h>
#include <vector>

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
// Deflate at its fastest level (measured on a 1920x1080 desktop): as fast as writing the pixels
// uncompressed, since far fewer bytes go to disk, and the file about 4% of the size.
constexpr int kLevel = 1;
// Fewer strips than this are not worth a thread of their own.
constexpr std::uint32_t kStripsPerThread = 8;

// Strips [first, last) compressed one after the other, each a zlib stream of its own.
struct StripGroup {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::unique_ptr<DeflateStream> compressed;
    std::vector<std::size_t> ends; // of each strip in compressed
    std::string error;             // for the user; empty when the strips are done
};

void compressStrips(const BmpSource& picture, StripGroup& group)
{
    const std::string outOfMemory = "Cannot encode the TIFF picture: out of memory";
    try {
        const std::uint32_t width = picture.layout.width;
        const std::uint32_t height = picture.layout.height;
        const std::size_t rowSize = std::size_t(width) * 3;
        BmpFileRows rows(picture, kRowsPerStrip);
        std::vector<std::uint8_t> strip(rowSize * kRowsPerStrip);
        group.compressed = std::make_unique<DeflateStream>(kLevel, MAX_WBITS, rowSize * kRowsPerStrip * (group.last - group.first));
        DeflateStream& stream = *group.compressed;
        if (!stream.started()) {
            group.error = outOfMemory;
            return;
        }
        for (std::uint32_t s = group.first; s < group.last; ++s) {
            const std::uint32_t top = s * kRowsPerStrip;
            const std::uint32_t count = std::min(kRowsPerStrip, height - top);
            if (!rows.read(top, count)) {
                group.error = rows.error();
                return;
            }
            for (std::uint32_t i = 0; i < count; ++i)
                bgrToRgb(rows.bgr(i), width, strip.data() + rowSize * i);
            if (!stream.write(strip.data(), rowSize * count, Z_FINISH)) {
                group.error = "Cannot encode the TIFF picture: deflate failed";
                return;
            }
            group.ends.push_back(stream.output().size());
            stream.restart();
        }
    } catch (const std::bad_alloc&) {
        group.error = outOfMemory;
    }
}

// The strips in groups, one a thread.
std::vector<StripGroup> compressAllStrips(const BmpSource& picture)
{
    const std::uint32_t strips = (picture.layout.height + kRowsPerStrip - 1) / kRowsPerStrip;
    const std::uint32_t count = std::clamp<std::uint32_t>(strips / kStripsPerThread, 1, threadsWorthHaving());
    std::vector<StripGroup> groups(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        groups[i].first = partStart(strips, count, i);
        groups[i].last = partStart(strips, count, i + 1);
    }
    runSideBySide(count, [&](std::size_t i) { compressStrips(picture, groups[i]); });
    return groups;
}

} // namespace

ConversionResult writeTiff(const BmpSource& picture, std::FILE* out)
{
    const std::vector<StripGroup> groups = compressAllStrips(picture);
    for (const StripGroup& group : groups)
        if (!group.error.empty())
            return failed(group.error);

    std::string message;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    TIFF* tiff = TIFFClientOpenExt("picture", "w", out, readFile, writeFile, seekFile, keepFileOpen, fileSize,
                                   noMapping, noUnmapping, options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return failed("Cannot start the TIFF picture: " + message);

    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.layout.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.layout.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    bool ok = true;
    for (const StripGroup& group : groups) {
        std::size_t start = 0; // of the strip in the group's output
        for (std::uint32_t s = group.first; ok && s < group.last; ++s) {
            const std::size_t end = group.ends[s - group.first];
            const tmsize_t size = tmsize_t(end - start);
            ok = TIFFWriteRawStrip(tiff, s, const_cast<std::uint8_t*>(group.compressed->output().data() + start), size) == size;
            start = end;
        }
    }
    ok = ok && TIFFWriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    if (!ok)
        return failed("Cannot encode the TIFF picture: " + (message.empty() ? std::string("write failed") : message));
    return succeeded();
}

} // namespace vornakel
