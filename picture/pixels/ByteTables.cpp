/*
 * Builds the 256-entry tables by running each rule on every byte value in double precision. The
 * results are the reference that the vector kernels must match.
 */
#include "picture/pixels/ByteTables.h"

#include <cmath>

namespace vornakel::pixels::detail {

int clampShifted(int value)
{
    // Example: v 10 with amount -10 gives 0, which becomes 1; v 250 with amount 10 gives 260,
    // which becomes 254.
    if (value >= 254)
        value = 254;
    if (value <= 0)
        value = 1;
    return value;
}

ByteTable shiftTable(int amount)
{
    ByteTable table;
    for (int v = 0; v < 256; ++v)
        table[v] = std::uint8_t(clampShifted(int(std::trunc(double(v) + double(amount)))));
    return table;
}

ByteTable contrastTable(int amount, int mean)
{
    ByteTable table;
    const double m = mean;
    const double a = std::abs(amount);
    for (int v = 0; v < 256; ++v) {
        int result = v;
        if (amount > 0) {
            result = v >= mean ? int(std::trunc(double(v) + amount)) : int(std::trunc(double(v) - amount));
            result = clampShifted(result);
        } else if (amount < 0) {
            // For amount in -100..-1, d is at most the distance to mean, so the result does not
            // cross it. Example: mean 100, amount -50 and v 201 give d 50.5 and result 150.
            if (v >= mean) {
                const double d = ((double(v) - m) * a) / 100.0;
                result = int(std::trunc(double(v) - d));
                if (result < mean)
                    result = mean;
            } else {
                const double d = ((m - double(v)) * a) / 100.0;
                result = int(std::trunc(double(v) + d));
                if (result > mean)
                    result = mean;
            }
        }
        table[v] = std::uint8_t(result);
    }
    return table;
}

} // namespace vornakel::pixels::detail
