#pragma once
// A picture loaded for drawing (the picture handle): from a BmpImage or from BMP, JPEG or GIF bytes.
#include <QImage>

#include <cstdint>
#include <span>

namespace vornakel {

// What loading bytes gave: a picture, or why there is none.
struct LoadedPicture;

class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image) : image_(std::move(image)) {}

    // Empty, unreadable, cut short or too large bytes give a null picture (width and height 0,
    // draws nothing).
    static Picture load(std::span<const std::uint8_t> bytes);
    static LoadedPicture loadChecked(std::span<const std::uint8_t> bytes);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; } // Format_RGB32

private:
    QImage image_;
};

struct LoadedPicture {
    enum class Problem {
        None,
        NotAPicture,
        CutShort, // a BMP whose pixel rows stop before the header's size
        TooLarge, // beyond the limits of platform/core/PictureLimits.h
    };
    Picture picture;
    Problem problem = Problem::None;
    // The size the bytes give; also set when the picture is too large.
    std::int64_t width = 0;
    std::int64_t height = 0;
};

} // namespace vornakel
