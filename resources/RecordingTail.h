#pragma once
// RecordingTail: the fixed block of 596,735 bytes that ends every RecordingFile. Our own content:
// the ASCII line "Vornakel recording end" and a line feed, then zero bytes.
#include <cstdint>
#include <span>

namespace vornakel {

std::span<const std::uint8_t> recordingTail();

} // namespace vornakel
