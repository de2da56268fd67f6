#pragma once
// The skin library as the program carries it: the complete file that it writes as ".QvSkin.so".
#include <cstdint>
#include <span>

namespace vornakel {

std::span<const std::uint8_t> skinLibraryImage();

} // namespace vornakel
