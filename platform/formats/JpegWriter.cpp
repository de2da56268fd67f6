// JPEG through libjpeg-turbo: baseline, 4:2:0, fed with the BMP's blue-green-red rows as they are
// read from the file, a band at a time. A large picture is cut into horizontal strips encoded side
// by side, then joined into one file with restart markers between them: a restart resets what the
// encoder carries from block to block, so each strip's data is what it would be at that place.
#include "platform/formats/BmpFileRows.h"
#include "platform/formats/PictureWriters.h"
#include "platform/formats/SideBySide.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace vornakel {

namespace {

// jpeg_set_defaults samples colour 2 x 2 (4:2:0): blocks of 16 x 16 pixels (MCUs).
constexpr std::uint32_t kMcuSize = 16;
// A strip is worth a thread from this many rows of MCUs on.
constexpr std::uint32_t kMcuRowsPerThread = 8;

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stopOnError(j_common_ptr codec)
{
    auto* errors = reinterpret_cast<JpegErrors*>(codec->err);
    codec->err->format_message(codec, errors->message);
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// libjpeg's output into a growing vector.
struct VectorDestination {
    jpeg_destination_mgr manager;
    std::vector<std::uint8_t>* bytes;

    static VectorDestination& of(j_compress_ptr codec) { return *reinterpret_cast<VectorDestination*>(codec->dest); }
    static void init(j_compress_ptr codec)
    {
        VectorDestination& self = of(codec);
        self.bytes->resize(1 << 16);
        self.manager.next_output_byte = self.bytes->data();
        self.manager.free_in_buffer = self.bytes->size();
    }
    static boolean grow(j_compress_ptr codec)
    {
        VectorDestination& self = of(codec);
        const std::size_t used = self.bytes->size();
        self.bytes->resize(used * 2);
        self.manager.next_output_byte = self.bytes->data() + used;
        self.manager.free_in_buffer = self.bytes->size() - used;
        return TRUE;
    }
    static void term(j_compress_ptr codec)
    {
        VectorDestination& self = of(codec);
        self.bytes->resize(self.bytes->size() - self.manager.free_in_buffer);
    }
};

struct Strip {
    std::uint32_t top = 0;
    std::uint32_t rows = 0;
    std::vector<std::uint8_t> jpeg; // a whole JPEG file of the strip
    bool ok = false;
    std::string error;
};

// Plain C data only between setjmp and longjmp. False with errors.message set on a codec failure,
// or with readFailed set when the file could not be read.
bool compress(Strip& strip, std::uint32_t width, int quality, BmpFileRows& reader, JpegErrors& errors, bool& readFailed)
{
    jpeg_compress_struct codec;
    VectorDestination destination{{}, &strip.jpeg};
    destination.manager.init_destination = VectorDestination::init;
    destination.manager.empty_output_buffer = VectorDestination::grow;
    destination.manager.term_destination = VectorDestination::term;
    codec.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stopOnError;
    errors.manager.output_message = ignoreMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    codec.dest = &destination.manager;
    codec.image_width = width;
    codec.image_height = strip.rows;
    codec.input_components = 3;
    codec.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    JSAMPROW band[kMcuSize];
    while (codec.next_scanline < codec.image_height) {
        const JDIMENSION count = std::min<JDIMENSION>(kMcuSize, codec.image_height - codec.next_scanline);
        if (!reader.read(strip.top + codec.next_scanline, count)) {
            readFailed = true;
            jpeg_destroy_compress(&codec);
            return false;
        }
        for (JDIMENSION i = 0; i < count; ++i)
            band[i] = const_cast<JSAMPROW>(reader.bgr(i));
        jpeg_write_scanlines(&codec, band, count);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

void encodeStrip(Strip& strip, const BmpSource& source, int quality)
{
    JpegErrors errors{};
    bool readFailed = false;
    try {
        BmpFileRows reader(source, kMcuSize);
        strip.ok = compress(strip, source.layout.width, quality, reader, errors, readFailed);
        if (readFailed)
            strip.error = reader.error();
    } catch (const std::bad_alloc&) {
        strip.ok = false;
        std::strcpy(errors.message, "内存不足");
    }
    if (!strip.ok && strip.error.empty())
        strip.error = std::string("JPEG编码失败：") + errors.message;
}

std::uint16_t readBe16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
void writeBe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

// The places in libjpeg's output that joining needs: the frame header (SOF) and the scan header
// (SOS), whose end is where the entropy-coded data begins; it ends with the file's last marker.
struct JpegParts {
    std::size_t frame = 0;     // offset of the SOF marker
    std::size_t scan = 0;      // offset of the SOS marker
    std::size_t dataStart = 0; // just past the SOS segment
    std::size_t dataEnd = 0;   // offset of the EOI marker
};

std::optional<JpegParts> findParts(const std::vector<std::uint8_t>& jpeg)
{
    const std::size_t size = jpeg.size();
    if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[size - 2] != 0xFF || jpeg[size - 1] != 0xD9)
        return std::nullopt;
    JpegParts parts;
    for (std::size_t at = 2; at + 4 <= size && jpeg[at] == 0xFF;) {
        const std::uint8_t marker = jpeg[at + 1];
        const std::size_t end = at + 2 + readBe16(&jpeg[at + 2]);
        if (marker == 0xC0)
            parts.frame = at;
        if (marker == 0xDA) {
            if (!parts.frame || end > size - 2)
                return std::nullopt;
            parts.scan = at;
            parts.dataStart = end;
            parts.dataEnd = size - 2;
            return parts;
        }
        at = end;
    }
    return std::nullopt;
}

// One JPEG of the whole picture from the strips' files, all made with the same tables.
ConversionResult joinStrips(const std::vector<Strip>& strips, std::uint32_t height, std::uint32_t restartInterval,
                            std::FILE* out)
{
    std::vector<JpegParts> parts;
    for (const Strip& strip : strips) {
        const auto found = findParts(strip.jpeg);
        if (!found)
            return failed("JPEG编码失败：编码器输出异常");
        parts.push_back(*found);
    }
    std::vector<std::uint8_t> header(strips[0].jpeg.begin(), strips[0].jpeg.begin() + std::ptrdiff_t(parts[0].scan));
    writeBe16(&header[parts[0].frame + 5], height);
    const std::uint8_t restart[6] = {0xFF, 0xDD, 0x00, 0x04, std::uint8_t(restartInterval >> 8),
                                     std::uint8_t(restartInterval)};
    header.insert(header.end(), restart, restart + 6);
    header.insert(header.end(), strips[0].jpeg.begin() + std::ptrdiff_t(parts[0].scan),
                  strips[0].jpeg.begin() + std::ptrdiff_t(parts[0].dataStart));
    std::fwrite(header.data(), 1, header.size(), out);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        if (i > 0) {
            const std::uint8_t marker[2] = {0xFF, std::uint8_t(0xD0 + (i - 1) % 8)};
            std::fwrite(marker, 1, 2, out);
        }
        std::fwrite(strips[i].jpeg.data() + parts[i].dataStart, 1, parts[i].dataEnd - parts[i].dataStart, out);
    }
    const std::uint8_t end[2] = {0xFF, 0xD9};
    std::fwrite(end, 1, 2, out);
    return succeeded();
}

unsigned automaticStrips(const BmpLayout& layout)
{
    const std::uint32_t mcuRows = (layout.height + kMcuSize - 1) / kMcuSize;
    return std::clamp<std::uint32_t>(mcuRows / kMcuRowsPerThread, 1, threadsWorthHaving());
}

} // namespace

ConversionResult writeJpeg(const BmpSource& picture, std::FILE* out, int quality, unsigned strips)
{
    const BmpLayout& source = picture.layout;
    if (source.width > JPEG_MAX_DIMENSION || source.height > JPEG_MAX_DIMENSION)
        return failed("图片太大，JPEG最多65500×65500像素");
    const std::uint32_t mcuRows = (source.height + kMcuSize - 1) / kMcuSize;
    const std::uint32_t mcusPerRow = (source.width + kMcuSize - 1) / kMcuSize;
    // Strips of whole rows of MCUs; the restart interval, their MCU count, has 16 bits.
    const unsigned wanted = std::max(strips ? strips : automaticStrips(source), 1u);
    std::uint32_t mcuRowsPerStrip = (mcuRows + wanted - 1) / wanted;
    mcuRowsPerStrip = std::clamp<std::uint32_t>(mcuRowsPerStrip, 1, 0xFFFF / mcusPerRow);
    std::vector<Strip> parts((mcuRows + mcuRowsPerStrip - 1) / mcuRowsPerStrip);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].top = std::uint32_t(i) * mcuRowsPerStrip * kMcuSize;
        parts[i].rows = std::min(mcuRowsPerStrip * kMcuSize, source.height - parts[i].top);
    }

    runSideBySide(parts.size(), [&](std::size_t i) { encodeStrip(parts[i], picture, quality); });

    for (const Strip& strip : parts)
        if (!strip.ok)
            return failed(strip.error);
    if (parts.size() == 1) {
        std::fwrite(parts[0].jpeg.data(), 1, parts[0].jpeg.size(), out);
        return succeeded();
    }
    return joinStrips(parts, source.height, mcuRowsPerStrip * mcusPerRow, out);
}

} // namespace vornakel
