#pragma once
// Finds the changed span of one pixel row: the first and the last byte at which two rows differ.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vornakel::recording {

struct ChangedSpan {
    std::size_t first = 0; // offset of the first differing byte
    std::size_t last = 0;  // offset of the last differing byte, inclusive
};

// Scans from the front up to the first difference and from the back down to the last one, so
// bytes between the two are not compared. Empty when the rows are equal.
std::optional<ChangedSpan> findChangedSpan(const std::uint8_t* previous, const std::uint8_t* current,
                                           std::size_t length);

} // namespace vornakel::recording
