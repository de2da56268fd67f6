#pragma once
// The built-in skins, numbered 1 to 33, in the skin library's resource format.
#include <cstdint>
#include <span>

namespace vornakel {

inline constexpr int builtinSkinCount = 33;

// The bytes of built-in skin number (1 to 33); empty for any other number.
std::span<const std::uint8_t> builtinSkin(int number);

} // namespace vornakel
