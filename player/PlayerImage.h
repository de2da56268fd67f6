#pragma once
// PlayerImage: the player program, padded with zero bytes to the 154,112 bytes that begin every
// RecordingFile.
#include <cstdint>
#include <span>

namespace vornakel {

std::span<const std::uint8_t> playerImage();

} // namespace vornakel
