#include "platform/Picture.h"

#include "platform/core/PictureLimits.h"
#include "platform/core/PixelRows.h"

#include <QBuffer>
#include <QImageReader>

namespace vornakel {

namespace {

// The decoders may hold a picture in up to 8 bytes a pixel (16 bits a channel) before it is
// converted; the size is checked before they start, so this only keeps a lying header in bounds.
constexpr int kDecoderAllocationLimitMb = int(kMaxPicturePixels * 8 / (1024 * 1024));

LoadedPicture refused(LoadedPicture::Problem problem, std::int64_t width = 0, std::int64_t height = 0)
{
    LoadedPicture result;
    result.problem = problem;
    result.width = width;
    result.height = height;
    return result;
}

} // namespace

Picture Picture::load(std::span<const std::uint8_t> bytes) { return loadChecked(bytes).picture; }

LoadedPicture Picture::loadChecked(std::span<const std::uint8_t> bytes)
{
    using Problem = LoadedPicture::Problem;
    // Our own 24-bit BMPs are the common case: convert them directly, pixel exact.
    if (auto bmp = parseBmp24(bytes)) {
        if (!pictureSizeFits(bmp->width, bmp->height))
            return refused(Problem::TooLarge, bmp->width, bmp->height);
        QImage image(int(bmp->width), int(bmp->height), QImage::Format_RGB32);
        if (image.isNull())
            return refused(Problem::TooLarge, bmp->width, bmp->height);
        bgrxFromBmp(*bmp, image.bits(), std::size_t(image.bytesPerLine()));
        return {Picture(std::move(image)), Problem::None, bmp->width, bmp->height};
    }
    if (bytes.empty())
        return refused(Problem::NotAPicture);
    if (const auto bmp = bmpFileFacts(bytes)) {
        // Qt's BMP decoder gives up on more than 2^28 pixels without saying why, and leaves the
        // rows it could not read as memory held them.
        if (!pictureSizeFits(bmp->width, bmp->height))
            return refused(Problem::TooLarge, bmp->width, bmp->height);
        if (bmp->cutShort)
            return refused(Problem::CutShort);
    }
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecoderAllocationLimitMb);
    if (const QSize size = reader.size(); size.isValid() && !pictureSizeFits(size.width(), size.height()))
        return refused(Problem::TooLarge, size.width(), size.height());
    QImage image;
    if (!reader.read(&image))
        return refused(Problem::NotAPicture);
    if (!pictureSizeFits(image.width(), image.height()))
        return refused(Problem::TooLarge, image.width(), image.height());
    const int width = image.width(), height = image.height();
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return refused(Problem::TooLarge, width, height);
    return {Picture(std::move(image)), Problem::None, width, height};
}

} // namespace vornakel
