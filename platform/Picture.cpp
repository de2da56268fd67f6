#include "platform/Picture.h"

#include "platform/core/PixelRows.h"

namespace vornakel {

Picture Picture::load(std::span<const std::uint8_t> bytes)
{
    // Our own 24-bit BMPs are the common case: convert them directly, pixel exact.
    if (auto bmp = parseBmp24(bytes)) {
        QImage image(int(bmp->width), int(bmp->height), QImage::Format_RGB32);
        if (image.isNull())
            return {};
        bgrxFromBmp(*bmp, image.bits(), std::size_t(image.bytesPerLine()));
        return Picture(std::move(image));
    }
    if (bytes.empty())
        return {};
    QImage image;
    if (!image.loadFromData(bytes.data(), int(bytes.size())))
        return {};
    return Picture(image.convertToFormat(QImage::Format_RGB32));
}

} // namespace vornakel
