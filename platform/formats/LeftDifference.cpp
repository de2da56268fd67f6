/*
 * Copies the first pixel, then subtracts from each byte the byte three places earlier; rows under
 * 3 bytes are only copied.
 */
#include "platform/formats/LeftDifference.h"

#include <algorithm>

namespace vornakel {

void subtractLeftPixels(const std::uint8_t* row, std::size_t size, std::uint8_t* out)
{
    const std::size_t first = std::min<std::size_t>(3, size);
    for (std::size_t i = 0; i < first; ++i)
        out[i] = row[i];
    for (std::size_t i = 3; i < size; ++i)
        out[i] = std::uint8_t(row[i] - row[i - 3]);
}

} // namespace vornakel
