#pragma once
// The largest pictures the program opens and edits. Pure code: no Qt, no X11.
#include <cstdint>

namespace vornakel {

// The canvas that shows a picture is an X11 window, and X11 windows end at 32767 pixels each way.
inline constexpr int kMaxPictureSide = 32767;
// A picture is held several times at once (the canvas's 32-bit pixels, the undo and redo
// pictures, a change's result): 2^28 pixels, 1 GiB as 32-bit pixels, is what that stays within.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 28;

// No picture file of an allowed size is larger: four bytes a pixel (the widest BMP) and room for
// headers, palettes and a JPEG that compresses nothing.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t(kMaxPicturePixels) * 4 + (std::uint64_t(1) << 24);

constexpr bool pictureSizeFits(std::int64_t width, std::int64_t height)
{
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

} // namespace vornakel
