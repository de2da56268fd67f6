/*
 * Changes the saturation of 24-bit pixels stored blue, green, red, in place. saturationTables
 * turns an amount into lookup tables once, and saturateBytes runs them over a run of bytes. A
 * negative amount pulls each channel toward the midpoint of the pixel's highest and lowest
 * channels. A positive amount raises the highest channel and lowers the lowest by one step, scaled
 * from the room left between them and the ends of the byte range. saturateBytes hands the bytes to
 * the AVX-512 kernel in 192-byte steps, then to the AVX2 kernel in 96-byte steps, then to the
 * one-pixel loop, each starting where the last stopped.
 */
#include "picture/pixels/SaturationKernel.h"

#include <cmath>

#include "picture/pixels/ChannelRanking.h"
#include "picture/pixels/Avx2Steps.h"
#include "picture/pixels/Avx512Steps.h"
#include "picture/pixels/CpuFeatures.h"

namespace vornakel::pixels::detail {

// tables.amount is kept because saturatePixel and saturateBytes choose their branch by its sign.
SaturationTables saturationTables(int amount)
{
    SaturationTables tables;
    tables.amount = amount;
    // Each sign fills only the tables its branch reads: the step of a negative amount would be
    // negative and has no uint8_t value.
    if (amount > 0) {
        // step[k] = trunc(k x amount / 100), where k is the room a pixel has; for amount 50,
        // step[30] is 15.
        for (int k = 0; k < 256; ++k)
            tables.step[std::size_t(k)] = std::uint8_t(std::trunc((double(k) * amount) / 100.0));
        return tables;
    }
    // pull holds floor(d x amount / 100) for every signed distance d from -255 to 255, stored at d
    // + 255. For amount -50, d = 100 gives -50 and d = -80 gives 40.
    for (int d = -255; d <= 255; ++d)
        tables.pull[std::size_t(d + 255)] = std::int16_t(std::floor((double(d) * amount) / 100.0));
    // The vector pull branch looks up unsigned distances. fromAbove[k] is the amount a channel k
    // above the midpoint loses, and fromBelow[k] is the amount a channel k below it gains; both
    // are non-negative for a negative amount.
    for (int k = 0; k < 256; ++k) {
        tables.fromAbove[std::size_t(k)] = std::uint8_t(-tables.pull[std::size_t(255 + k)]);
        tables.fromBelow[std::size_t(k)] = std::uint8_t(tables.pull[std::size_t(255 - k)]);
    }
    return tables;
}

namespace {

// One pixel, ranked as the rule ranks it.
void saturatePixel(std::uint8_t* pixel, const SaturationTables& tables)
{
    // The bytes are stored blue, green, red; the channels are ranked in red, green, blue order.
    int blue = pixel[0];
    int green = pixel[1];
    int red = pixel[2];
    ChannelRanking ranking = rankChannels(red, green, blue);
    auto& values = ranking.values;
    if (tables.amount < 0) {
        // The midpoint is the floor of (values[0] + values[2]) / 2, which the vector paths also
        // compute from the highest and lowest channel. For red 200 and mid 100 at amount -50, red
        // drops to 150; green 20 rises to 60.
        const int mid = (values[0] + values[2]) / 2;
        red += tables.pull[std::size_t(red - mid + 255)];
        green += tables.pull[std::size_t(green - mid + 255)];
        blue += tables.pull[std::size_t(blue - mid + 255)];
    } else {
        // The test reduces to V1 + V3 <= 255, which is the same as V3 <= 255 - V1. It therefore
        // picks the smaller of the two rooms, the same min(V3, 255 - V1) that the vector paths
        // take.
        const bool dark = (255.0 - values[0]) - values[2] >= -0.0000001;
        // For r 200, g 100, b 30 at amount 50: the pixel is dark, t = step[30] = 15, red becomes
        // 215 and blue becomes 15.
        const int t = tables.step[std::size_t(dark ? values[2] : 255 - values[0])];
        values[0] += t;
        values[2] -= t;
        // slots gives each channel's 1-based place in values, so the changed values go back to the
        // channels they came from.
        red = values[std::size_t(ranking.slots[0] - 1)];
        green = values[std::size_t(ranking.slots[1] - 1)];
        blue = values[std::size_t(ranking.slots[2] - 1)];
    }
    pixel[0] = std::uint8_t(blue);
    pixel[1] = std::uint8_t(green);
    pixel[2] = std::uint8_t(red);
}

#if VORNAKEL_PIXELS_AVX2

#define AVX2_FN VORNAKEL_AVX2_FN

using namespace avx2;

// Byte shuffles between 16 interleaved pixels (three 16-byte vectors) and three channel planes.
struct Shuffles {
    // An index byte of -128 has its high bit set, so the byte shuffle writes zero there; OR-ing
    // the three shuffles assembles each result.
    __m256i toPlane[3][3];   // [channel][source vector]
    __m256i fromPlane[3][3]; // [target vector][channel]
};

// Each 16-byte pattern is duplicated into both lanes, because the byte shuffle never crosses a
// 128-bit lane.
AVX2_FN Shuffles makeShuffles()
{
    Shuffles s;
    for (int channel = 0; channel < 3; ++channel) {
        for (int vec = 0; vec < 3; ++vec) {
            alignas(32) std::int8_t toPlane[32];
            alignas(32) std::int8_t fromPlane[32];
            for (int j = 0; j < 16; ++j) {
                const int from = 3 * j + channel; // byte of pixel j's channel in the group
                // Plane byte j takes pixel j's channel from source vector vec only when that byte
                // lies there. For example, the red of pixel 6 is byte 20, so it is byte 4 of
                // vector 1.
                toPlane[j] = from / 16 == vec ? std::int8_t(from % 16) : std::int8_t(-128);
                const int at = 16 * vec + j; // byte j of target vector vec
                // Byte j of target vector vec is group byte 16vec + j, which is channel (16vec +
                // j) % 3 of pixel (16vec + j) / 3.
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

// Two groups of 16 pixels per step: one group in each 128-bit lane.
template <bool Pull>
AVX2_FN std::size_t saturateAvx2(std::uint8_t* bytes, std::size_t count, int amount)
{
    static const Shuffles s = makeShuffles(); // once, not once per row
    // A pull passes the magnitude -amount, so both branches multiply by a positive factor.
    const __m256i factor16 = _mm256_set1_epi16(short(Pull ? -amount : amount));
    const __m256i signFlip = _mm256_set1_epi8(char(0x80));
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    // Lane 0 works on bytes p..p+47 and lane 1 on bytes p+48..p+95, 32 pixels a step. Bytes past
    // the last whole 96 are returned to the caller undone.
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
        // The average instruction rounds up; subtracting the low bit of high XOR low floors it.
        // For example, 201 and 100 give 151 - 1 = 150.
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
            // XOR with 0x80 maps unsigned order onto signed order, so the signed byte compares
            // below rank the channels correctly.
            const __m256i b = _mm256_xor_si256(plane[0], signFlip);
            const __m256i g = _mm256_xor_si256(plane[1], signFlip);
            const __m256i r = _mm256_xor_si256(plane[2], signFlip);
            // Red is top only when it is strictly above both other channels. Otherwise green is
            // top if it is above blue, else blue is top. The bottom is chosen the same way with
            // the compares reversed. So for equal channels, blue goes up and green goes down.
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
            // Each channel gets t added if it is top and t subtracted if it is bottom; a
            // masked-off lane adds or subtracts zero.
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
    // i is a multiple of 96, so the next path starts on a pixel boundary.
    return i;
}

#endif

#if defined(VORNAKEL_PIXELS_AVX512)

// Byte permutes between 64 interleaved pixels (three registers) and three channel planes: each
// result takes what it can from two registers with one permute, the rest from the third. Built
// at compile time: the kernel runs once per row.
struct PermuteIndices {
    // Seven-bit indices choose a byte of the first two registers. Where the third mask bit is set,
    // the second permute takes the byte from the third register instead.
    std::array<std::uint8_t, 64> fromFirstTwo[3];
    std::array<std::uint8_t, 64> fromThird[3];
    std::uint64_t third[3];
};

// Plane c from the interleaved pixels.
constexpr PermuteIndices toPlaneIndices()
{
    PermuteIndices p{};
    for (int c = 0; c < 3; ++c) {
        for (int j = 0; j < 64; ++j) {
            const int at = 3 * j + c; // pixel j's channel c in the 192 bytes
            // Pixel j's channel c sits at byte 3j + c of the 192 bytes. Bytes below 128 come from
            // the first two registers, the rest from the third at at % 64; for example, plane 2
            // pixel 50 is byte 152, which is byte 24 of the third register.
            p.fromFirstTwo[c][std::size_t(j)] = std::uint8_t(at % 128);
            p.fromThird[c][std::size_t(j)] = std::uint8_t(at % 64);
            if (at >= 128)
                p.third[c] |= std::uint64_t(1) << j;
        }
    }
    return p;
}

// Register k of the interleaved pixels from planes 0, 1 (first permute) and 2.
constexpr PermuteIndices fromPlaneIndices()
{
    PermuteIndices p{};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 64; ++j) {
            const int at = 64 * k + j;
            const int pixel = at / 3;
            // Channel 0 comes from plane 0 (bit 6 clear) and channel 1 from plane 1 (bit 6 set).
            // Channel 2 is masked in from plane 2, and pixel is always below 64.
            p.fromFirstTwo[k][std::size_t(j)] = std::uint8_t(pixel | (at % 3 == 1 ? 64 : 0));
            p.fromThird[k][std::size_t(j)] = std::uint8_t(pixel);
            if (at % 3 == 2)
                p.third[k] |= std::uint64_t(1) << j;
        }
    }
    return p;
}

alignas(64) constexpr PermuteIndices kToPlanes = toPlaneIndices();
alignas(64) constexpr PermuteIndices kFromPlanes = fromPlaneIndices();

struct PlanePermutes {
    __m512i fromFirstTwo[3];
    __m512i fromThird[3];
    __mmask64 third[3];
};

VORNAKEL_AVX512_FN inline PlanePermutes loadPermutes(const PermuteIndices& indices)
{
    PlanePermutes p;
    for (int n = 0; n < 3; ++n) {
        p.fromFirstTwo[n] = _mm512_loadu_si512(indices.fromFirstTwo[n].data());
        p.fromThird[n] = _mm512_loadu_si512(indices.fromThird[n].data());
        p.third[n] = indices.third[n];
    }
    return p;
}

// A two-register permute fills every byte, and a masked one-register permute then overwrites the
// lanes flagged in third.
VORNAKEL_AVX512_FN inline __m512i gather(const PlanePermutes& p, int n, __m512i a, __m512i b, __m512i c)
{
    return _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(a, p.fromFirstTwo[n], b), p.third[n],
                                        p.fromThird[n], c);
}

// 64 pixels per step, in channel planes; the per-amount steps come from the tables by byte lookups.
template <bool Pull>
VORNAKEL_AVX512_FN std::size_t saturateAvx512(std::uint8_t* bytes, std::size_t count, const SaturationTables& tables)
{
    const PlanePermutes split = loadPermutes(kToPlanes);
    const PlanePermutes join = loadPermutes(kFromPlanes);
    // first is the pull's fromAbove table or the push's step table, while second is only read by
    // the pull.
    const avx512::TableRegisters first = avx512::loadTable(Pull ? tables.fromAbove.data() : tables.step.data());
    const avx512::TableRegisters second = avx512::loadTable(tables.fromBelow.data());
    std::size_t i = 0;
    // 192 bytes are 64 pixels, so the three registers hold whole pixels.
    for (; i + 192 <= count; i += 192) {
        std::uint8_t* p = bytes + i;
        const __m512i in[3] = {_mm512_loadu_si512(p), _mm512_loadu_si512(p + 64), _mm512_loadu_si512(p + 128)};
        __m512i plane[3]; // blue, green, red
        for (int c = 0; c < 3; ++c)
            plane[c] = gather(split, c, in[0], in[1], in[2]);
        const __m512i high = _mm512_max_epu8(_mm512_max_epu8(plane[0], plane[1]), plane[2]);
        const __m512i low = _mm512_min_epu8(_mm512_min_epu8(plane[0], plane[1]), plane[2]);
        if constexpr (Pull) {
            // L = floor((V1 + V3) / 2). A channel below L is at most floor((V1 - V3) / 2) <= 127
            // from it, one at or above at most 128, and 128 only for 255 when V3 is 0.
            const __m512i mid = _mm512_sub_epi8(_mm512_avg_epu8(high, low),
                                                _mm512_and_si512(_mm512_xor_si512(high, low), _mm512_set1_epi8(1)));
            const __m512i farthest = _mm512_set1_epi8(char(0x80));
            // A distance of 128 is taken from this broadcast entry instead of the lookup. For
            // amount -50, a channel of 255 with mid 127 loses fromAbove[128] = 64 and becomes 191.
            const __m512i fromFarthest = _mm512_set1_epi8(char(tables.fromAbove[128]));
            for (int c = 0; c < 3; ++c) {
                const __m512i v = plane[c];
                const __mmask64 atOrAbove = _mm512_cmpge_epu8_mask(v, mid);
                // The absolute distance is taken as max minus min, which cannot wrap for unsigned
                // bytes.
                const __m512i distance = _mm512_sub_epi8(_mm512_max_epu8(v, mid), _mm512_min_epu8(v, mid));
                const __m512i gained = _mm512_add_epi8(v, avx512::lookUpBelow128(second, distance));
                const __m512i lost = _mm512_mask_mov_epi8(avx512::lookUpBelow128(first, distance),
                                                          _mm512_cmpeq_epi8_mask(distance, farthest), fromFarthest);
                // Channels at or above the midpoint lose fromAbove[distance]; those below gain
                // fromBelow[distance].
                plane[c] = _mm512_mask_sub_epi8(gained, atOrAbove, v, lost);
            }
        } else {
            // room = min(V3, 255 - V1): V3 for a dark pixel, 255 - V1 for a light one, so at most 127.
            const __m512i t = avx512::lookUpBelow128(first, _mm512_min_epu8(low, _mm512_xor_si512(high, _mm512_set1_epi8(-1))));
            // Unsigned mask compares need no sign flip here. The tie rules match the AVX2 path.
            const __m512i b = plane[0], g = plane[1], r = plane[2];
            const __mmask64 redTop = _mm512_cmpgt_epu8_mask(r, g) & _mm512_cmpgt_epu8_mask(r, b);
            const __mmask64 redBottom = _mm512_cmpgt_epu8_mask(g, r) & _mm512_cmpgt_epu8_mask(b, r);
            const __mmask64 greenAboveBlue = _mm512_cmpgt_epu8_mask(g, b);
            // place 1 takes +t, place 3 takes -t
            const __mmask64 up[3] = {__mmask64(~(redTop | greenAboveBlue)), __mmask64(~redTop & greenAboveBlue), redTop};
            const __mmask64 down[3] = {__mmask64(~redBottom & greenAboveBlue), __mmask64(~(redBottom | greenAboveBlue)),
                                       redBottom};
            for (int c = 0; c < 3; ++c) {
                // Only the top channel's lanes add t and only the bottom channel's subtract it.
                const __m512i raised = _mm512_mask_add_epi8(plane[c], up[c], plane[c], t);
                plane[c] = _mm512_mask_sub_epi8(raised, down[c], raised, t);
            }
        }
        for (int k = 0; k < 3; ++k)
            _mm512_storeu_si512(p + 64 * k, gather(join, k, plane[0], plane[1], plane[2]));
    }
    return i;
}

#endif

} // namespace

void saturateBytes(std::uint8_t* bytes, std::size_t count, const SaturationTables& tables)
{
    std::size_t done = 0;
#if defined(VORNAKEL_PIXELS_AVX512)
    if (haveAvx512())
        done = tables.amount < 0 ? saturateAvx512<true>(bytes, count, tables)
                                 : saturateAvx512<false>(bytes, count, tables);
#endif
#if VORNAKEL_PIXELS_AVX2
    // After the AVX-512 kernel, fewer than 192 bytes remain, so at most one AVX2 step runs here;
    // without AVX-512 the AVX2 kernel covers the whole run.
    if (haveAvx2())
        done += tables.amount < 0 ? saturateAvx2<true>(bytes + done, count - done, tables.amount)
                                  : saturateAvx2<false>(bytes + done, count - done, tables.amount);
#endif
    // Only whole pixels are done; a trailing one or two bytes of count are left as they were.
    for (std::size_t i = done; i + 3 <= count; i += 3)
        saturatePixel(bytes + i, tables);
}

} // namespace vornakel::pixels::detail
