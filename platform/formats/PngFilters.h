#pragma once
// PNG's row filters for pictures of 3 bytes a pixel, and the choice among them.
#include <cstddef>
#include <cstdint>

namespace vornakel {

// Filters row (size bytes) against above, the row over it (zeros for the top row), into out:
// the filter type byte followed by size filtered bytes. Of None, Sub, Up and Paeth it takes the
// one whose bytes, read as signed, add up to the least: the usual guess at which deflates best.
// scratch holds 3 * size bytes.
void filterPngRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t size, std::uint8_t* out,
                  std::uint8_t* scratch);

} // namespace vornakel
