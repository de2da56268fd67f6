/*
 * Chooses a PNG filter for each row of 3-byte pixels. It computes Sub, Up and Paeth for the whole
 * row into scratch, scores them and None by their summed signed magnitudes, and copies the
 * cheapest after its type byte.
 */
#include "platform/formats/PngFilters.h"

#include "platform/formats/LeftDifference.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vornakel {

namespace {

// Average (3) is never tried, so its value is skipped.
enum Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Paeth = 4 };

// Written without branches so that the loops below run on vector registers.
std::uint8_t paethPredictor(int left, int above, int aboveLeft)
{
    // With p = left + above - aboveLeft, |p - left| equals |above - aboveLeft|; left 10, above 20,
    // aboveLeft 15 give distances 5, 5, 0 and predict 15.
    const int toLeft = std::abs(above - aboveLeft);
    const int toAbove = std::abs(left - aboveLeft);
    const int toAboveLeft = std::abs(left + above - 2 * aboveLeft);
    const int notLeft = toAbove <= toAboveLeft ? above : aboveLeft;
    return std::uint8_t(toLeft <= toAbove && toLeft <= toAboveLeft ? left : notLeft);
}

// Bytes near 0 and near 255 both count as small: 0xFF reads as -1 and costs 1, while 0x80 costs
// 128.
std::uint32_t magnitude(std::uint8_t filtered) { return std::uint32_t(std::abs(int(std::int8_t(filtered)))); }

} // namespace

void filterPngRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t size, std::uint8_t* out,
                  std::uint8_t* scratch)
{
    std::uint8_t* sub = scratch;
    std::uint8_t* up = scratch + size;
    std::uint8_t* paeth = scratch + 2 * size;
    subtractLeftPixels(row, size, sub);
    // The first pixel has nothing on its left: Paeth takes the byte above.
    const std::size_t first = std::min<std::size_t>(3, size);
    for (std::size_t i = 0; i < first; ++i)
        up[i] = paeth[i] = std::uint8_t(row[i] - above[i]);
    for (std::size_t i = 3; i < size; ++i) {
        up[i] = std::uint8_t(row[i] - above[i]);
        paeth[i] = std::uint8_t(row[i] - paethPredictor(row[i - 3], above[i], above[i - 3]));
    }
    std::uint32_t costs[4] = {};
    for (std::size_t i = 0; i < size; ++i) {
        costs[0] += magnitude(row[i]);
        costs[1] += magnitude(sub[i]);
        costs[2] += magnitude(up[i]);
        costs[3] += magnitude(paeth[i]);
    }
    const Filter filters[4] = {None, Sub, Up, Paeth};
    const std::uint8_t* bytes[4] = {row, sub, up, paeth};
    // min_element takes the first of equal costs, so ties go to None, then Sub, then Up.
    const std::size_t best = std::size_t(std::min_element(costs, costs + 4) - costs);
    out[0] = filters[best];
    std::memcpy(out + 1, bytes[best], size);
}

} // namespace vornakel
