// JPEG through libjpeg-turbo: baseline, 4:2:0, fed straight from the BMP's blue-green-red rows.
#include "platform/formats/PictureWriters.h"

#include <csetjmp>
#include <jpeglib.h>

namespace vornakel {

namespace {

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

// Plain C data only between setjmp and longjmp. False with errors.message set on failure.
bool compress(const BmpView& picture, std::FILE* out, int quality, JpegErrors& errors)
{
    jpeg_compress_struct codec;
    codec.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stopOnError;
    errors.manager.output_message = ignoreMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, out);
    codec.image_width = picture.width;
    codec.image_height = picture.height;
    codec.input_components = 3;
    codec.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    constexpr JDIMENSION kBatch = 16;
    JSAMPROW batch[kBatch];
    while (codec.next_scanline < codec.image_height) {
        JDIMENSION count = 0;
        for (; count < kBatch && codec.next_scanline + count < codec.image_height; ++count)
            batch[count] = const_cast<JSAMPROW>(picture.rowFromTop(codec.next_scanline + count));
        jpeg_write_scanlines(&codec, batch, count);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

} // namespace

ConversionResult writeJpeg(const BmpView& picture, std::FILE* out, int quality)
{
    if (picture.width > JPEG_MAX_DIMENSION || picture.height > JPEG_MAX_DIMENSION)
        return failed("The picture is too large for JPEG (at most 65500 x 65500 pixels)");
    JpegErrors errors{};
    if (!compress(picture, out, quality, errors))
        return failed(std::string("Cannot encode the JPEG picture: ") + errors.message);
    return succeeded();
}

} // namespace vornakel
