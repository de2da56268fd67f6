#pragma once
// A picture loaded for drawing (the picture handle): from a BmpImage or from BMP, JPEG or GIF bytes.
#include <QImage>

#include <cstdint>
#include <span>

namespace vornakel {

class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image) : image_(std::move(image)) {}

    // Empty or unreadable bytes give a null picture (width and height 0, draws nothing).
    static Picture load(std::span<const std::uint8_t> bytes);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; } // Format_RGB32

private:
    QImage image_;
};

} // namespace vornakel
