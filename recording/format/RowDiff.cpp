/*
 * Finds the first and last byte at which two rows of equal length differ. Both scans XOR unaligned
 * 64-bit loads, first in 32-byte blocks, then 8-byte words, then single bytes for the rest. The
 * backward scan is given the first difference as its floor, so it never reads below it and the
 * bytes between the two ends are not compared.
 */
#include "recording/format/RowDiff.h"

#include <bit>
#include <cstring>

namespace vornakel::recording {

namespace {

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    // memcpy reads the eight bytes at any alignment without breaking aliasing rules.
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t diff64(const std::uint8_t* a, const std::uint8_t* b, std::size_t at)
{
    return load64(a + at) ^ load64(b + at);
}

inline std::uint64_t diff32Bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t at)
{
    return diff64(a, b, at) | diff64(a, b, at + 8) | diff64(a, b, at + 16) | diff64(a, b, at + 24);
}

// Index within a loaded word of the lowest-addressed (or highest-addressed) differing byte.
inline std::size_t lowestByte(std::uint64_t x)
{
    // On little-endian machines the lowest-addressed byte is the least significant, so trailing
    // zero bits divided by 8 give its index: 0x0000000000FF0000 has 16 trailing zeros, which is
    // byte 2.
    if constexpr (std::endian::native == std::endian::little)
        return std::size_t(std::countr_zero(x)) / 8;
    else
        return std::size_t(std::countl_zero(x)) / 8;
}

inline std::size_t highestByte(std::uint64_t x)
{
    // Little-endian example: 0x00FF000000000000 has 8 leading zeros, giving 7 - 1 = byte 6.
    if constexpr (std::endian::native == std::endian::little)
        return 7 - std::size_t(std::countl_zero(x)) / 8;
    else
        return 7 - std::size_t(std::countr_zero(x)) / 8;
}

std::optional<std::size_t> firstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t i = 0;
    while (i + 32 <= n && diff32Bytes(a, b, i) == 0)
        i += 32;
    // A 32-byte block that differs is searched again in 8-byte words to find the exact byte.
    for (; i + 8 <= n; i += 8)
        if (const std::uint64_t d = diff64(a, b, i))
            return i + lowestByte(d);
    for (; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return std::nullopt;
}

// Only called when a difference at or after `floor` is known to exist.
std::size_t lastDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::size_t floor)
{
    std::size_t end = n;
    // end only moves down while a whole block still lies at or above floor, so end never drops
    // below floor.
    while (end >= floor + 32 && diff32Bytes(a, b, end - 32) == 0)
        end -= 32;
    for (; end >= floor + 8; end -= 8)
        if (const std::uint64_t d = diff64(a, b, end - 8))
            return end - 8 + highestByte(d);
    // This loop stops by byte floor at the latest, because that byte is known to differ.
    while (a[end - 1] == b[end - 1])
        --end;
    return end - 1;
}

} // namespace

std::optional<ChangedSpan> findChangedSpan(const std::uint8_t* previous, const std::uint8_t* current,
                                           std::size_t length)
{
    const auto first = firstDifference(previous, current, length);
    if (!first)
        return std::nullopt;
    // Example: rows of 10 bytes differing at offsets 3 and 6 give {3, 6}.
    return ChangedSpan{*first, lastDifference(previous, current, length, *first)};
}

} // namespace vornakel::recording
