/*
 * Holds plain reference versions of the pixel adjustments and of the quarter and half turns. Each
 * one works on a copy of a 24-bit BmpImage whose pixels start at byte 54, stored blue, green, red.
 * walk yields each pixel's blue offset at the standard padded stride, and eachPixel turns that
 * into a rule on red, green and blue ints that are written back as bytes. The turns instead take
 * their source row stride from the image-size field at byte 34 divided by the height. The source
 * image is never modified.
 */
#pragma once
// The pixel rules written out step by step, one pixel at a time, in double precision with
// truncation toward zero, kept as plain as possible. The module's fast paths are checked against
// these.
#include <cmath>
#include <cstdint>

#include "platform/core/BmpImage.h"

namespace vornakel::pixels::test::literal {

// Truncates toward zero, so -2.7 gives -2; negative amounts rely on this rather than on flooring.
inline int trunc(double v) { return int(std::trunc(v)); }

// Keeps results within 1..254: 300 gives 254, 255 gives 254, 0 gives 1 and -5 gives 1.
inline int clamp(int v)
{
    if (v >= 254)
        v = 254;
    if (v <= 0)
        v = 1;
    return v;
}

// Calls fn(offset) for the blue byte of every pixel of the walk, rows in stored order.
template <class Fn>
void walk(int width, int height, Fn fn)
{
    // The product is taken in double so that large sizes cannot overflow int before the emptiness
    // check.
    const long n = trunc(double(width) * double(height));
    if (n <= 0 || width <= 0 || height <= 0)
        return;
    // Rounds each row up to a multiple of 4 bytes; width 5 gives 15 bytes, and (15 + 3) / 4 * 4 =
    // 16.
    const long stride = (3L * width + 3) / 4 * 4;
    for (long row = 0; row < height; ++row)
        for (long x = 0; x < width; ++x)
            fn(std::size_t(54 + row * stride + 3 * x));
}

// Every pixel of the walk through rule(red, green, blue); amount 0 visits no pixel.
template <class Rule>
BmpImage eachPixel(const BmpImage& source, int width, int height, int amount, Rule rule)
{
    BmpImage work = source;
    // Returns the copy untouched, because running the rule would still clamp 0 and 255 values into
    // 1..254.
    if (amount == 0)
        return work;
    walk(width, height, [&](std::size_t o) {
        int red = work[o + 2], green = work[o + 1], blue = work[o];
        rule(red, green, blue);
        work[o + 2] = std::uint8_t(red);
        work[o + 1] = std::uint8_t(green);
        work[o] = std::uint8_t(blue);
    });
    return work;
}

inline BmpImage brightness(const BmpImage& source, int width, int height, int amount)
{
    return eachPixel(source, width, height, amount, [&](int& red, int& green, int& blue) {
        // For example, red 250 with amount 10 gives 260, which clamp lowers to 254.
        red = trunc(double(red) + double(amount));
        green = trunc(double(green) + double(amount));
        blue = trunc(double(blue) + double(amount));
        red = clamp(red);
        green = clamp(green);
        blue = clamp(blue);
    });
}

inline BmpImage channelShift(const BmpImage& source, int width, int height, int amount, int channelOffset)
{
    BmpImage work = source;
    walk(width, height, [&](std::size_t o) {
        // Reaches the byte channelOffset - 54 after the blue byte: 54 selects blue, 55 green and
        // 56 red. There is no shortcut for amount 0, so every value is still clamped.
        const std::size_t at = o + std::size_t(channelOffset - 54);
        int v = work[at];
        v = clamp(trunc(double(v) + double(amount)));
        work[at] = std::uint8_t(v);
    });
    return work;
}

inline int contrastMean(const BmpImage& source, int width, int height)
{
    long long redSum = 0, greenSum = 0, blueSum = 0;
    walk(width, height, [&](std::size_t o) {
        redSum += source[o + 2];
        greenSum += source[o + 1];
        blueSum += source[o];
    });
    // The mean of the three channel means, each divided in double; one pixel of (10, 20, 31) gives
    // 61 / 3 = 20.33, which truncates to 20.
    const double n = double(width) * double(height);
    return trunc(((double(redSum) / n + double(greenSum) / n) + double(blueSum) / n) / 3.0);
}

inline int contrastValue(int v, int m, int amount)
{
    // A positive amount moves a value away from the mean by amount and then clamps it; with m 100
    // and amount 20, 120 becomes 140 and 90 becomes 70.
    if (amount > 0)
        return clamp(v >= m ? trunc(double(v) + amount) : trunc(double(v) - amount));
    // A negative amount moves a value toward m by |amount| percent of its distance without
    // crossing m, and no clamp is applied; with m 100 and amount -50, 180 becomes 140 and 60
    // becomes 80.
    const double a = std::abs(amount);
    if (v >= m) {
        const double d = ((double(v) - m) * a) / 100.0;
        v = trunc(double(v) - d);
        if (v < m)
            v = m;
    } else {
        const double d = ((double(m) - v) * a) / 100.0;
        v = trunc(double(v) + d);
        if (v > m)
            v = m;
    }
    return v;
}

inline BmpImage contrast(const BmpImage& source, int width, int height, int amount)
{
    BmpImage work = source;
    // Guards the division by width * height inside contrastMean.
    if (width <= 0 || height <= 0)
        return work;
    // The mean comes from the unchanged source before any channel is rewritten.
    const int m = contrastMean(source, width, height);
    if (amount == 0)
        return work;
    walk(width, height, [&](std::size_t o) {
        for (int k = 2; k >= 0; --k) // red, green, blue
            work[o + std::size_t(k)] = std::uint8_t(contrastValue(work[o + std::size_t(k)], m, amount));
    });
    return work;
}

// One pixel through the saturation rule, with ChannelValues and ChannelSlots as the rule keeps them.
inline void saturatePixel(int& red, int& green, int& blue, int amount)
{
    int values[3];
    int slots[3];
    // Every branch gives each channel a distinct rank from 1 (largest) to 3 (smallest), even on
    // ties, so values ends up as a permutation of the three channels.
    if (red > green && red > blue) {
        slots[0] = 1;
        if (green > blue) { slots[1] = 2; slots[2] = 3; } else { slots[2] = 2; slots[1] = 3; }
    } else if (red < green && red < blue) {
        slots[0] = 3;
        if (green > blue) { slots[1] = 1; slots[2] = 2; } else { slots[2] = 1; slots[1] = 2; }
    } else {
        slots[0] = 2;
        if (green > blue) { slots[1] = 1; slots[2] = 3; } else { slots[2] = 1; slots[1] = 3; }
    }
    values[slots[0] - 1] = red;
    values[slots[1] - 1] = green;
    values[slots[2] - 1] = blue;
    // This is the midpoint of the largest and smallest channels.
    const int mid = trunc((double(values[0]) + values[2]) / 2.0);
    if (amount < 0) {
        // Each channel moves toward mid by |amount| percent; red 200 with mid 100 and amount -50
        // becomes 150.
        red = trunc(red + ((double(red) - mid) * amount) / 100.0);
        green = trunc(green + ((double(green) - mid) * amount) / 100.0);
        blue = trunc(blue + ((double(blue) - mid) * amount) / 100.0);
    } else if (amount > 0) {
        int t;
        // The step is the smaller of the minimum and 255 - maximum, scaled by amount; for (200,
        // 100, 50) at 50, 255 - 200 - 50 = 5 is not negative, so t = 25 and the result is (225,
        // 100, 25).
        if ((255.0 - values[0]) - values[2] >= -0.0000001)
            t = trunc((double(values[2]) * amount) / 100.0);
        else
            t = trunc(((255.0 - values[0]) * amount) / 100.0);
        // Only the extremes move; for amount up to 100 they stay within 0..255, and the middle
        // channel is unchanged.
        values[0] = values[0] + t;
        values[2] = values[2] - t;
        red = values[slots[0] - 1];
        green = values[slots[1] - 1];
        blue = values[slots[2] - 1];
    }
}

inline BmpImage saturation(const BmpImage& source, int width, int height, int amount)
{
    return eachPixel(source, width, height, amount,
                     [&](int& red, int& green, int& blue) { saturatePixel(red, green, blue, amount); });
}

// Quarter turns: S = image-size field / h; fresh header of an h x w picture, then the size fields.
inline BmpImage quarterTurn(const BmpImage& source, int w, int h, bool left)
{
    // Takes the source stride from the size field, so rows stored wider than the standard stride
    // are followed.
    const long z = long(readLe32(source.data() + 34));
    const long s = z / h;
    // New rows hold h pixels; h = 1 gives 3 bytes, p = 1 and l = 4, and w = 6 then gives n = 24
    // and a file size of 78.
    const long p = (3L * h) % 4 == 0 ? 0 : 4 - (3L * h) % 4;
    const long l = 3L * h + p;
    const long n = w * l;
    BmpImage result = makeBmpImage(std::uint32_t(h), std::uint32_t(w));
    result.resize(std::size_t(54 + n));
    for (long i = 54; i < 54 + n; ++i)
        result[std::size_t(i)] = 0;
    // Overwrites the size fields so that they describe the new w by l data.
    writeLe32(result.data() + 2, std::uint32_t(54 + n));
    writeLe32(result.data() + 34, std::uint32_t(n));
    for (long r = 0; r < w; ++r) {
        for (long c = 0; c < h; ++c) {
            // Result stored row r, column c reads source stored row h-1-c, column r for a left
            // turn, and stored row c, column w-1-r for a right turn.
            const long from = left ? 54 + (h - 1 - c) * s + 3 * r : 54 + c * s + 3 * (w - 1 - r);
            for (int k = 0; k < 3; ++k)
                result[std::size_t(54 + r * l + 3 * c + k)] = source[std::size_t(from + k)];
        }
    }
    return result;
}

inline BmpImage halfTurn(const BmpImage& source, int w, int h)
{
    const long z = long(readLe32(source.data() + 34));
    const long s = z / h;
    // Keeps the source header unchanged; the zero fill leaves every padding byte at 0.
    BmpImage result(source.begin(), source.begin() + 54);
    result.resize(std::size_t(54 + z), 0);
    for (long r = 0; r < h; ++r)
        for (long c = 0; c < w; ++c)
            for (int k = 0; k < 3; ++k)
                result[std::size_t(54 + r * s + 3 * c + k)] =
                    source[std::size_t(54 + (h - 1 - r) * s + 3 * (w - 1 - c) + k)];
    return result;
}

} // namespace vornakel::pixels::test::literal
