#include "picture/pixels/SaturationKernel.h"

#include <cmath>

#include "picture/pixels/ChannelRanking.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORNAKEL_PIXELS_AVX2 1
#endif

namespace vornakel::pixels::detail {

SaturationTables saturationTables(int amount)
{
    SaturationTables tables;
    tables.amount = amount;
    for (int d = -255; d <= 255; ++d)
        tables.pull[std::size_t(d + 255)] = std::int16_t(std::floor((double(d) * amount) / 100.0));
    for (int k = 0; k < 256; ++k)
        tables.step[std::size_t(k)] = std::uint8_t(std::trunc((double(k) * amount) / 100.0));
    return tables;
}

namespace {

// One pixel, ranked as the rule ranks it.
void saturatePixel(std::uint8_t* pixel, const SaturationTables& tables)
{
    int blue = pixel[0];
    int green = pixel[1];
    int red = pixel[2];
    ChannelRanking ranking = rankChannels(red, green, blue);
    auto& values = ranking.values;
    if (tables.amount < 0) {
        const int mid = (values[0] + values[2]) / 2;
        red += tables.pull[std::size_t(red - mid + 255)];
        green += tables.pull[std::size_t(green - mid + 255)];
        blue += tables.pull[std::size_t(blue - mid + 255)];
    } else {
        const bool dark = (255.0 - values[0]) - values[2] >= -0.0000001;
        const int t = tables.step[std::size_t(dark ? values[2] : 255 - values[0])];
        values[0] += t;
        values[2] -= t;
        red = values[std::size_t(ranking.slots[0] - 1)];
        green = values[std::size_t(ranking.slots[1] - 1)];
        blue = values[std::size_t(ranking.slots[2] - 1)];
    }
    pixel[0] = std::uint8_t(blue);
    pixel[1] = std::uint8_t(green);
    pixel[2] = std::uint8_t(red);
}

#if VORNAKEL_PIXELS_AVX2

#define AVX2_FN __attribute__((target("avx2")))

// Byte shuffles between 16 interleaved pixels (three 16-byte vectors) and three channel planes.
struct Shuffles {
    __m256i toPlane[3][3];   // [channel][source vector]
    __m256i fromPlane[3][3]; // [target vector][channel]
};

AVX2_FN Shuffles makeShuffles()
{
    Shuffles s;
    for (int channel = 0; channel < 3; ++channel) {
        for (int vec = 0; vec < 3; ++vec) {
            alignas(32) std::int8_t toPlane[32];
            alignas(32) std::int8_t fromPlane[32];
            for (int j = 0; j < 16; ++j) {
                const int from = 3 * j + channel; // byte of pixel j's channel in the group
                toPlane[j] = from / 16 == vec ? std::int8_t(from % 16) : std::int8_t(-128);
                const int at = 16 * vec + j; // byte j of target vector vec
                fromPlane[j] = at % 3 == channel ? std::int8_t(at / 3) : std::int8_t(-128);
            }
            for (int j = 0; j < 16; ++j) {
                toPlane[16 + j] = toPlane[j];
                fromPlane[16 + j] = fromPlane[j];
            }
            s.toPlane[channel][vec] = _mm256_load_si256(reinterpret_cast<const __m256i*>(toPlane));
            s.fromPlane[vec][channel] = _mm256_load_si256(reinterpret_cast<const __m256i*>(fromPlane));
        }
    }
    return s;
}

AVX2_FN inline __m256i select(__m256i mask, __m256i ifSet, __m256i ifClear)
{
    return _mm256_blendv_epi8(ifClear, ifSet, mask);
}

// floor(k / 100) for 16-bit k up to 43698.
AVX2_FN inline __m256i divideBy100(__m256i k)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(k, _mm256_set1_epi16(5243)), 3);
}

// (bytes x factor + bias) / 100, per byte, bytes and bias lanes 8-bit, result 8-bit.
AVX2_FN inline __m256i scaleBy(__m256i bytes, __m256i factor16, __m256i bias)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(bytes, zero), factor16),
                                        _mm256_unpacklo_epi8(bias, zero));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(bytes, zero), factor16),
                                        _mm256_unpackhi_epi8(bias, zero));
    return _mm256_packus_epi16(divideBy100(lo), divideBy100(hi));
}

// A channel pulled toward the mid value by a per cent: at or above it loses ceil(d), below it
// gains floor(d), d = |v - mid| x a / 100.
AVX2_FN inline __m256i pullToward(__m256i v, __m256i mid, __m256i a16)
{
    const __m256i atOrAbove = _mm256_cmpeq_epi8(_mm256_max_epu8(v, mid), v);
    const __m256i distance = _mm256_or_si256(_mm256_subs_epu8(v, mid), _mm256_subs_epu8(mid, v));
    const __m256i step = scaleBy(distance, a16, _mm256_and_si256(atOrAbove, _mm256_set1_epi8(99)));
    return select(atOrAbove, _mm256_sub_epi8(v, step), _mm256_add_epi8(v, step));
}

// Two groups of 16 pixels per step: one group in each 128-bit lane.
template <bool Pull>
AVX2_FN std::size_t saturateAvx2(std::uint8_t* bytes, std::size_t count, int amount)
{
    const Shuffles s = makeShuffles();
    const __m256i factor16 = _mm256_set1_epi16(short(Pull ? -amount : amount));
    const __m256i signFlip = _mm256_set1_epi8(char(0x80));
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 96 <= count; i += 96) {
        std::uint8_t* p = bytes + i;
        __m256i in[3];
        for (int k = 0; k < 3; ++k)
            in[k] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 48 + 16 * k),
                                        reinterpret_cast<const __m128i*>(p + 16 * k));
        __m256i plane[3]; // blue, green, red
        for (int c = 0; c < 3; ++c)
            plane[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(in[0], s.toPlane[c][0]),
                                                       _mm256_shuffle_epi8(in[1], s.toPlane[c][1])),
                                       _mm256_shuffle_epi8(in[2], s.toPlane[c][2]));
        const __m256i high = _mm256_max_epu8(_mm256_max_epu8(plane[0], plane[1]), plane[2]);
        const __m256i low = _mm256_min_epu8(_mm256_min_epu8(plane[0], plane[1]), plane[2]);
        if constexpr (Pull) {
            // L = floor((V1 + V3) / 2)
            const __m256i mid = _mm256_sub_epi8(_mm256_avg_epu8(high, low),
                                                _mm256_and_si256(_mm256_xor_si256(high, low), _mm256_set1_epi8(1)));
            for (int c = 0; c < 3; ++c)
                plane[c] = pullToward(plane[c], mid, factor16);
        } else {
            // room = min(V3, 255 - V1): V3 for a dark pixel, 255 - V1 for a light one.
            const __m256i room = _mm256_min_epu8(low, _mm256_xor_si256(high, _mm256_set1_epi8(char(0xFF))));
            const __m256i t = scaleBy(room, factor16, zero);
            const __m256i b = _mm256_xor_si256(plane[0], signFlip);
            const __m256i g = _mm256_xor_si256(plane[1], signFlip);
            const __m256i r = _mm256_xor_si256(plane[2], signFlip);
            const __m256i redTop = _mm256_and_si256(_mm256_cmpgt_epi8(r, g), _mm256_cmpgt_epi8(r, b));
            const __m256i redBottom = _mm256_and_si256(_mm256_cmpgt_epi8(g, r), _mm256_cmpgt_epi8(b, r));
            const __m256i greenAboveBlue = _mm256_cmpgt_epi8(g, b);
            // place 1 takes +t, place 3 takes -t
            const __m256i up[3] = {
                _mm256_andnot_si256(_mm256_or_si256(redTop, greenAboveBlue), t),
                _mm256_and_si256(_mm256_andnot_si256(redTop, greenAboveBlue), t),
                _mm256_and_si256(redTop, t),
            };
            const __m256i down[3] = {
                _mm256_and_si256(_mm256_andnot_si256(redBottom, greenAboveBlue), t),
                _mm256_andnot_si256(_mm256_or_si256(redBottom, greenAboveBlue), t),
                _mm256_and_si256(redBottom, t),
            };
            for (int c = 0; c < 3; ++c)
                plane[c] = _mm256_sub_epi8(_mm256_add_epi8(plane[c], up[c]), down[c]);
        }
        for (int k = 0; k < 3; ++k) {
            const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(plane[0], s.fromPlane[k][0]),
                                                                _mm256_shuffle_epi8(plane[1], s.fromPlane[k][1])),
                                                _mm256_shuffle_epi8(plane[2], s.fromPlane[k][2]));
            _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 48 + 16 * k),
                                 reinterpret_cast<__m128i*>(p + 16 * k), out);
        }
    }
    return i;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#endif

} // namespace

void saturateBytes(std::uint8_t* bytes, std::size_t count, const SaturationTables& tables)
{
    std::size_t done = 0;
#if VORNAKEL_PIXELS_AVX2
    if (haveAvx2())
        done = tables.amount < 0 ? saturateAvx2<true>(bytes, count, tables.amount)
                                 : saturateAvx2<false>(bytes, count, tables.amount);
#endif
    for (std::size_t i = done; i + 3 <= count; i += 3)
        saturatePixel(bytes + i, tables);
}

} // namespace vornakel::pixels::detail
