/*
 * Hands out the embedded file at index zero as the skin library image.
 */
#include "skin/SkinLibraryImage.h"

namespace vornakel {

namespace embedded {
std::span<const std::uint8_t> skinLibraryImageFile(std::size_t index);
}

std::span<const std::uint8_t> skinLibraryImage() { return embedded::skinLibraryImageFile(0); }

} // namespace vornakel
