// TIFF through libtiff: 8-bit RGB, interleaved, Deflate-compressed strips, written through our
// stream. The strips are compressed here, side by side, and handed to libtiff as they are.
#include "platform/formats/BmpFileRows.h"
#include "platform/formats/BmpRowReader.h"
#include "platform/formats/DeflateStream.h"
#include "platform/formats/LeftDifference.h"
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
// Deflate at level 4 (measured on 1920x1080 desktops): smaller than ImageMagick's deflate TIFF at
// a third of its time or less; level 1 was as fast as writing the pixels uncompressed but 10-25%
// larger.
constexpr int kLevel = 4;
// Fewer strips than this are not worth a thread of their own.
constexpr std::uint32_t kStripsPerThread = 8;
// Every this many strips, one is deflated both ways to choose between them.
constexpr std::uint32_t kSampleEvery = 8;

// What deflate is given: the RGB bytes as they are, or each less the same byte of the pixel on
// its left (TIFF's horizontal predictor). The predictor makes photos a third smaller and screens
// of text and flat colour larger, so each picture gets the smaller of the two.
struct StripCoding {
    bool predictor = false;
    int level = kLevel;
    // Predicted bytes are mostly small, which Z_FILTERED's Huffman-first choice suits.
    int strategy() const { return predictor ? Z_FILTERED : Z_DEFAULT_STRATEGY; }
};

std::uint32_t stripCount(const BmpSource& picture) { return (picture.layout.height + kRowsPerStrip - 1) / kRowsPerStrip; }

// Strip s's pixels as deflate takes them, into strip; rgb holds one row. False, with the reason
// in error, when the rows cannot be read.
bool codeStrip(const BmpSource& picture, BmpFileRows& rows, std::uint32_t s, bool predictor,
               std::vector<std::uint8_t>& strip, std::vector<std::uint8_t>& rgb, std::size_t& size,
               std::string& error)
{
    const std::uint32_t width = picture.layout.width;
    const std::size_t rowSize = std::size_t(width) * 3;
    const std::uint32_t top = s * kRowsPerStrip;
    const std::uint32_t count = std::min(kRowsPerStrip, picture.layout.height - top);
    if (!rows.read(top, count)) {
        error = rows.error();
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* out = strip.data() + rowSize * i;
        if (predictor) {
            bgrToRgb(rows.bgr(i), width, rgb.data());
            subtractLeftPixels(rgb.data(), rowSize, out);
        } else {
            bgrToRgb(rows.bgr(i), width, out);
        }
    }
    size = rowSize * count;
    return true;
}

// Strips [first, last) compressed one after the other, each a zlib stream of its own.
struct StripGroup {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::unique_ptr<DeflateStream> compressed;
    std::vector<std::size_t> ends; // of each strip in compressed
    std::string error;             // for the user; empty when the strips are done
};

const char* const kOutOfMemory = "TIFF编码失败：内存不足";

void compressStrips(const BmpSource& picture, const StripCoding& coding, StripGroup& group)
{
    try {
        const std::size_t rowSize = std::size_t(picture.layout.width) * 3;
        BmpFileRows rows(picture, kRowsPerStrip);
        std::vector<std::uint8_t> strip(rowSize * kRowsPerStrip);
        std::vector<std::uint8_t> rgb(rowSize);
        group.compressed = std::make_unique<DeflateStream>(coding.level, MAX_WBITS,
                                                           rowSize * kRowsPerStrip * (group.last - group.first),
                                                           coding.strategy());
        DeflateStream& stream = *group.compressed;
        if (!stream.started()) {
            group.error = kOutOfMemory;
            return;
        }
        for (std::uint32_t s = group.first; s < group.last; ++s) {
            std::size_t size = 0;
            if (!codeStrip(picture, rows, s, coding.predictor, strip, rgb, size, group.error))
                return;
            if (!stream.write(strip.data(), size, Z_FINISH)) {
                group.error = "TIFF编码失败：压缩出错";
                return;
            }
            group.ends.push_back(stream.output().size());
            stream.restart();
        }
    } catch (const std::bad_alloc&) {
        group.error = kOutOfMemory;
    }
}

// The strips in groups, one a thread.
std::vector<StripGroup> compressAllStrips(const BmpSource& picture, const StripCoding& coding)
{
    const std::uint32_t strips = stripCount(picture);
    const std::uint32_t count = std::clamp<std::uint32_t>(strips / kStripsPerThread, 1, threadsWorthHaving());
    std::vector<StripGroup> groups(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        groups[i].first = partStart(strips, count, i);
        groups[i].last = partStart(strips, count, i + 1);
    }
    runSideBySide(count, [&](std::size_t i) { compressStrips(picture, coding, groups[i]); });
    return groups;
}

// Whether the predictor makes this picture smaller: a sample of its strips (one in kSampleEvery,
// spread over the picture) deflated both ways, side by side, at the fastest level. A sample that
// cannot be read or compressed counts for neither; the real pass reports the failure.
bool predictorPays(const BmpSource& picture)
{
    const std::uint32_t samples = (stripCount(picture) + kSampleEvery - 1) / kSampleEvery;
    std::vector<std::size_t> plain(samples, 0), predicted(samples, 0);
    runSideBySide(samples, [&](std::size_t k) {
        try {
            const std::size_t rowSize = std::size_t(picture.layout.width) * 3;
            BmpFileRows rows(picture, kRowsPerStrip);
            std::vector<std::uint8_t> strip(rowSize * kRowsPerStrip);
            std::vector<std::uint8_t> rgb(rowSize);
            std::string error;
            std::size_t size = 0;
            if (!codeStrip(picture, rows, std::uint32_t(k) * kSampleEvery, false, strip, rgb, size, error))
                return;
            // The predicted bytes come from the plain ones: the strip is read from the file once.
            std::vector<std::uint8_t> predictedStrip(size);
            for (std::size_t at = 0; at < size; at += rowSize)
                subtractLeftPixels(strip.data() + at, rowSize, predictedStrip.data() + at);
            for (const bool predictor : {false, true}) {
                DeflateStream stream(1, MAX_WBITS, size);
                if (!stream.started() || !stream.write((predictor ? predictedStrip : strip).data(), size, Z_FINISH))
                    return;
                (predictor ? predicted : plain)[k] = stream.output().size();
            }
        } catch (const std::bad_alloc&) {
        }
    });
    std::size_t plainBytes = 0, predictedBytes = 0;
    for (std::uint32_t k = 0; k < samples; ++k) {
        if (plain[k] != 0 && predicted[k] != 0) {
            plainBytes += plain[k];
            predictedBytes += predicted[k];
        }
    }
    return predictedBytes < plainBytes;
}

} // namespace

ConversionResult writeTiff(const BmpSource& picture, std::FILE* out)
{
    StripCoding coding;
    coding.predictor = predictorPays(picture);
    const std::vector<StripGroup> groups = compressAllStrips(picture, coding);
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
        return failed("无法开始写入TIFF图片：" + message);

    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.layout.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.layout.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, coding.predictor ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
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
        return failed("TIFF编码失败：" + (message.empty() ? std::string("写入失败") : message));
    return succeeded();
}

} // namespace vornakel
