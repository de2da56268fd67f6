// PNG: 8-bit RGB, each row filtered by whichever filter suits it best, the rows deflated in bands
// side by side and the bands joined into one zlib stream.
#include "platform/formats/BigEndian.h"
#include "platform/formats/BmpFileRows.h"
#include "platform/formats/BmpRowReader.h"
#include "platform/formats/DeflateStream.h"
#include "platform/formats/PictureWriters.h"
#include "platform/formats/PngFilters.h"
#include "platform/formats/SideBySide.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <zlib.h>

namespace vornakel {

namespace {

// Measured on 1920x1080 desktops, flat and photo-like: with per-row filters, level 3 gives
// files about as small as common screenshot tools write, in a fraction of their time.
constexpr int kLevel = 3;
constexpr std::uint64_t kPixelsPerBand = 256 * 1024; // smaller bands are not worth a thread
constexpr std::size_t kIdatSize = 256 * 1024;
constexpr std::uint32_t kRowsPerRead = 16;
constexpr const char* kOutOfMemory = "PNG编码失败：内存不足";

// Rows [first, last) filtered and deflated as raw deflate data, ending on a byte boundary (sync
// flush) or, for the last band, with the final block.
struct Band {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool final = false;
    std::unique_ptr<DeflateStream> deflated;
    uLong adler = 0;      // of the filtered rows
    std::uint64_t length = 0; // bytes of filtered rows
    std::string error; // for the user; empty when the band is done
};

void compressBand(const BmpSource& picture, Band& band)
{
    try {
        BmpFileRows rows(picture, kRowsPerRead);
        const std::uint32_t width = picture.layout.width;
        const std::size_t size = std::size_t(width) * 3;
        std::vector<std::uint8_t> current(size), above(size), scratch(3 * size), filtered(size + 1);
        band.deflated = std::make_unique<DeflateStream>(kLevel, -MAX_WBITS, (size + 1) * (band.last - band.first));
        DeflateStream& stream = *band.deflated;
        if (!stream.started()) {
            band.error = kOutOfMemory;
            return;
        }
        band.adler = adler32(0, nullptr, 0);
        bool ok = true;
        if (band.first > 0) {
            ok = rows.read(band.first - 1, 1);
            if (ok)
                bgrToRgb(rows.bgr(0), width, above.data());
        }
        bool readOk = ok;
        for (std::uint32_t top = band.first; ok && top < band.last; top += kRowsPerRead) {
            const std::uint32_t count = std::min(kRowsPerRead, band.last - top);
            ok = readOk = rows.read(top, count);
            for (std::uint32_t i = 0; ok && i < count; ++i) {
                const std::uint32_t y = top + i;
                bgrToRgb(rows.bgr(i), width, current.data());
                filterPngRow(current.data(), above.data(), size, filtered.data(), scratch.data());
                band.adler = adler32(band.adler, filtered.data(), uInt(filtered.size()));
                band.length += filtered.size();
                const int flush = y + 1 < band.last ? Z_NO_FLUSH : band.final ? Z_FINISH : Z_SYNC_FLUSH;
                ok = stream.write(filtered.data(), filtered.size(), flush);
                std::swap(current, above);
            }
        }
        if (!readOk)
            band.error = rows.error();
        else if (!ok)
            band.error = "PNG编码失败：压缩出错";
    } catch (const std::bad_alloc&) {
        band.error = kOutOfMemory;
    }
}

bool writeChunk(std::FILE* out, const char type[4], const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[8];
    putBe32(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) // crc32 with no data starts over
        crc = crc32(crc, data, uInt(size));
    std::uint8_t tail[4];
    putBe32(tail, std::uint32_t(crc));
    return std::fwrite(head, 1, 8, out) == 8 && (size == 0 || std::fwrite(data, 1, size, out) == size) &&
           std::fwrite(tail, 1, 4, out) == 4;
}

// Gathers the zlib stream into IDAT chunks of kIdatSize bytes.
class IdatWriter {
public:
    explicit IdatWriter(std::FILE* out) : out_(out) { buffer_.reserve(kIdatSize); }

    bool append(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const std::size_t part = std::min(size, kIdatSize - buffer_.size());
            buffer_.insert(buffer_.end(), data, data + part);
            data += part;
            size -= part;
            if (buffer_.size() == kIdatSize && !flush())
                return false;
        }
        return true;
    }

    bool flush()
    {
        const bool ok = buffer_.empty() || writeChunk(out_, "IDAT", buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

private:
    std::FILE* out_;
    std::vector<std::uint8_t> buffer_;
};

unsigned bandCount(const BmpLayout& picture, unsigned requested)
{
    unsigned bands = requested;
    if (bands == 0) {
        const std::uint64_t pixels = std::uint64_t(picture.width) * picture.height;
        bands = unsigned(std::clamp<std::uint64_t>(pixels / kPixelsPerBand, 1, threadsWorthHaving()));
    }
    return std::clamp(bands, 1u, picture.height);
}

} // namespace

ConversionResult writePng(const BmpSource& source, std::FILE* out, unsigned bands)
{
    const BmpLayout& picture = source.layout;
    if (picture.width == 0 || picture.height == 0 || picture.width > 0x7FFFFFFF || picture.height > 0x7FFFFFFF)
        return failed("PNG编码失败：不支持的图片大小");
    const unsigned count = bandCount(picture, bands);
    std::vector<Band> parts(count);
    for (unsigned i = 0; i < count; ++i) {
        parts[i].first = partStart(picture.height, count, i);
        parts[i].last = partStart(picture.height, count, i + 1);
        parts[i].final = i + 1 == count;
    }
    runSideBySide(count, [&](std::size_t i) { compressBand(source, parts[i]); });
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& band : parts) {
        if (!band.error.empty())
            return failed(band.error);
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
    }

    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13];
    putBe32(header, picture.width);
    putBe32(header + 4, picture.height);
    header[8] = 8;  // bits per channel
    header[9] = 2;  // red-green-blue
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filters
    header[12] = 0; // not interlaced
    // zlib header: deflate with a 32 KiB window, the "fast" level hint, check bits making it a multiple of 31.
    static constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x5E};
    std::uint8_t trailer[4];
    putBe32(trailer, std::uint32_t(adler));

    IdatWriter idat(out);
    bool ok = std::fwrite(kSignature, 1, sizeof kSignature, out) == sizeof kSignature &&
              writeChunk(out, "IHDR", header, sizeof header) && idat.append(kZlibHeader, sizeof kZlibHeader);
    for (const Band& band : parts)
        ok = ok && idat.append(band.deflated->output().data(), band.deflated->output().size());
    ok = ok && idat.append(trailer, sizeof trailer) && idat.flush() && writeChunk(out, "IEND", nullptr, 0);
    if (!ok)
        return failed("无法写入PNG图片");
    return succeeded();
}

} // namespace vornakel
