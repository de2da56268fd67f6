/*
 * Runs each colour rule over a row's bytes in place with the widest vector unit available, then
 * sends whatever the vectors left over through the rule's byte table, so every path ends at the
 * same bytes as the table. Each vector helper returns how many leading bytes it handled, and the
 * next path or applyTable starts from there. contrastBytes chains AVX2, then SSE2, then the table
 * in this way. Channel work steps in groups of 48 or 96 bytes, both multiples of 3, so the tail
 * still starts on a blue byte. With AVX-512, contrastBytes does every byte by table lookup
 * instead.
 */
#include "picture/pixels/ByteKernels.h"

#include <cstdlib>

#include "picture/pixels/Avx2Steps.h"
#include "picture/pixels/Avx512Steps.h"
#include "picture/pixels/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornakel::pixels::detail {

namespace {

// This is the scalar tail: begin is where the vector code stopped and count is the end, not a
// length, so begin == count does nothing.
void applyTable(std::uint8_t* bytes, std::size_t begin, std::size_t count, const ByteTable& table)
{
    for (std::size_t i = begin; i < count; ++i)
        bytes[i] = table[bytes[i]];
}

#if defined(__SSE2__)

__m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m128i bytes16(int v) { return _mm_set1_epi8(char(std::uint8_t(v))); }
__m128i select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// v + amount saturated to 0..255, then clamped to 1..254; for |amount| <= 100 this is the rule.
template <bool Up>
__m128i shiftClamped(__m128i v, __m128i step)
{
    // Example: v 250 moved up by 10 saturates at 255 and the min gives 254; v 5 moved down by 10
    // saturates at 0 and the max gives 1, as clampShifted does.
    const __m128i moved = Up ? _mm_adds_epu8(v, step) : _mm_subs_epu8(v, step);
    return _mm_max_epu8(_mm_min_epu8(moved, bytes16(254)), bytes16(1));
}

// Mask of the bytes of one channel in vector k (0..2) of a 48-byte group of 16 pixels.
__m128i channelMask(int channel, int k)
{
    // In vector k, byte j is byte 16k + j of the group; because 48 is a multiple of 3, the same
    // pattern fits every group. Example: channel 0 with k 1 sets bytes 2, 5, 8, 11 and 14, since
    // 16 + 2 = 18.
    alignas(16) std::uint8_t mask[16];
    for (int j = 0; j < 16; ++j)
        mask[j] = (16 * k + j) % 3 == channel ? 0xFF : 0;
    return load(mask);
}

template <bool Up>
std::size_t shiftAllVector(std::uint8_t* bytes, std::size_t count, __m128i step)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16)
        store(bytes + i, shiftClamped<Up>(load(bytes + i), step));
    return i;
}

template <bool Up>
std::size_t shiftChannelVector(std::uint8_t* bytes, std::size_t count, int channel, __m128i step)
{
    const __m128i masks[3] = {channelMask(channel, 0), channelMask(channel, 1), channelMask(channel, 2)};
    std::size_t i = 0;
    for (; i + 48 <= count; i += 48) {
        for (int k = 0; k < 3; ++k) {
            const __m128i v = load(bytes + i + 16 * k);
            // Bytes of the other channels are written back unchanged from v.
            store(bytes + i + 16 * k, select(masks[k], shiftClamped<Up>(v, step), v));
        }
    }
    // The count is a multiple of 48 and so of 3, which keeps the caller's stride-3 tail on the
    // same channel.
    return i;
}

// Positive contrast: bytes at or above the mean go up by the amount, the others down, then clamp.
__m128i contrastUp(__m128i v, __m128i mean, __m128i step)
{
    // max(v, mean) equals v exactly when v >= mean as unsigned bytes, which gives 0xFF in those
    // lanes; SSE2 has no unsigned byte compare.
    const __m128i atOrAbove = _mm_cmpeq_epi8(_mm_max_epu8(v, mean), v);
    const __m128i moved = select(atOrAbove, _mm_adds_epu8(v, step), _mm_subs_epu8(v, step));
    return _mm_max_epu8(_mm_min_epu8(moved, bytes16(254)), bytes16(1));
}

// floor(k / 100) for 16-bit k up to 43698.
__m128i divideBy100(__m128i k) { return _mm_srli_epi16(_mm_mulhi_epu16(k, _mm_set1_epi16(5243)), 3); }

// Negative contrast: d = |v - mean| * a / 100; bytes at or above the mean lose ceil(d), the
// others gain floor(d), which is what truncating v -/+ d gives since the result never passes 0.
__m128i contrastDown(__m128i v, __m128i mean, __m128i a16)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i atOrAbove = _mm_cmpeq_epi8(_mm_max_epu8(v, mean), v);
    const __m128i distance = _mm_or_si128(_mm_subs_epu8(v, mean), _mm_subs_epu8(mean, v));
    // 99 is added only in at-or-above lanes, so the division by 100 rounds up there; unpacking the
    // mask with itself widens 0xFF to 0xFFFF per 16-bit lane. The largest sum is 255 x 100 + 99 =
    // 25599, within divideBy100's range.
    const __m128i roundUp = _mm_set1_epi16(99);
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(distance, zero), a16),
                                     _mm_and_si128(_mm_unpacklo_epi8(atOrAbove, atOrAbove), roundUp));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(distance, zero), a16),
                                     _mm_and_si128(_mm_unpackhi_epi8(atOrAbove, atOrAbove), roundUp));
    // Example with mean 100 and a 50: for v 201 the distance is 101, 5050 + 99 = 5149 gives step
    // 51 and result 150; for v 50 the sum 2500 gives step 25 and result 75.
    const __m128i step = _mm_packus_epi16(divideBy100(lo), divideBy100(hi));
    // A plain wrapping add or subtract is enough here, because the step never exceeds the distance
    // to the mean.
    return select(atOrAbove, _mm_sub_epi8(v, step), _mm_add_epi8(v, step));
}

#endif

#if defined(VORNAKEL_PIXELS_AVX2)

// The contrast rule 32 bytes at a time; returns how many bytes it changed.
VORNAKEL_AVX2_FN std::size_t contrastAvx2(std::uint8_t* bytes, std::size_t count, int amount, int mean)
{
    const __m256i meanBytes = _mm256_set1_epi8(char(std::uint8_t(mean)));
    std::size_t i = 0;
    if (amount > 0) {
        const __m256i step = _mm256_set1_epi8(char(amount));
        const __m256i low = _mm256_set1_epi8(1);
        const __m256i high = _mm256_set1_epi8(char(254));
        for (; i + 32 <= count; i += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
            const __m256i atOrAbove = _mm256_cmpeq_epi8(_mm256_max_epu8(v, meanBytes), v);
            const __m256i moved = avx2::select(atOrAbove, _mm256_adds_epu8(v, step), _mm256_subs_epu8(v, step));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + i), _mm256_max_epu8(_mm256_min_epu8(moved, high), low));
        }
    } else {
        // This branch is reached only for amount < 0, since contrastBytes calls this function only
        // when amount != 0; -amount is then 1..100.
        const __m256i a16 = _mm256_set1_epi16(short(-amount));
        for (; i + 32 <= count; i += 32) {
            __m256i* p = reinterpret_cast<__m256i*>(bytes + i);
            _mm256_storeu_si256(p, avx2::pullToward(_mm256_loadu_si256(p), meanBytes, a16));
        }
    }
    // The count is a multiple of 32; contrastBytes continues from here with 16-byte SSE2 steps and
    // then the table.
    return i;
}

// Channel sums of whole 96-byte groups, 16-bit lanes emptied before they can overflow; returns
// how many bytes it added.
VORNAKEL_AVX2_FN std::size_t addChannelSumsAvx2(const std::uint8_t* bytes, std::size_t count, std::uint64_t sums[3])
{
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    // The outer loop flushes the 16-bit lanes. Each inner group adds one byte per lane, and 256
    // groups x 255 = 65280 still fits in 16 bits.
    while (i + 96 <= count) {
        __m256i lanes[6] = {zero, zero, zero, zero, zero, zero}; // [2k]: low halves of vector k
        for (int group = 0; group < 256 && i + 96 <= count; ++group, i += 96) {
            for (int k = 0; k < 3; ++k) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32 * k));
                lanes[2 * k] = _mm256_add_epi16(lanes[2 * k], _mm256_unpacklo_epi8(v, zero));
                lanes[2 * k + 1] = _mm256_add_epi16(lanes[2 * k + 1], _mm256_unpackhi_epi8(v, zero));
            }
        }
        for (int n = 0; n < 6; ++n) {
            alignas(32) std::uint16_t lane[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lane), lanes[n]);
            for (int e = 0; e < 16; ++e) {
                // Element e of an unpacked half holds byte 16 x (e / 8) + 8 x (n % 2) + e % 8.
                const int at = 32 * (n / 2) + 16 * (e / 8) + 8 * (n % 2) + e % 8;
                // 96 is a multiple of 3, so at % 3 is the channel in every group. Example: n 1 and
                // e 9 give at = 16 + 8 + 1 = 25, which is green because 25 % 3 = 1.
                sums[at % 3] += lane[e];
            }
        }
    }
    // The count is a multiple of 96, so the SSE2 loop of addChannelSums resumes on a blue byte.
    return i;
}

#endif

#if defined(VORNAKEL_PIXELS_AVX512)

// Every byte through the table, 64 at a time; the last bytes through masked loads and stores.
VORNAKEL_AVX512_FN void lookUpBytesAvx512(std::uint8_t* bytes, std::size_t count, const ByteTable& table)
{
    const avx512::TableRegisters t = avx512::loadTable(table.data());
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64)
        _mm512_storeu_si512(bytes + i, avx512::lookUp(t, _mm512_loadu_si512(bytes + i)));
    if (i < count) {
        // Masked-out lanes are neither loaded (they read as zero) nor stored. Example: 70 bytes
        // leave a tail of 6, so the mask has its low 6 bits set.
        const __mmask64 rest = (std::uint64_t(1) << (count - i)) - 1; // count - i < 64
        _mm512_mask_storeu_epi8(bytes + i, rest, avx512::lookUp(t, _mm512_maskz_loadu_epi8(rest, bytes + i)));
    }
}

#endif

} // namespace

void shiftAllBytes(std::uint8_t* bytes, std::size_t count, int amount, const ByteTable& table)
{
    std::size_t done = 0;
#if defined(__SSE2__)
    const __m128i step = bytes16(std::abs(amount));
    done = amount >= 0 ? shiftAllVector<true>(bytes, count, step) : shiftAllVector<false>(bytes, count, step);
#else
    (void)amount;
#endif
    // Without SSE2, done stays 0 and the table does every byte.
    applyTable(bytes, done, count, table);
}

void shiftChannelBytes(std::uint8_t* bytes, std::size_t count, int channel, int amount,
                       const ByteTable& table)
{
    std::size_t done = 0;
#if defined(__SSE2__)
    const __m128i step = bytes16(std::abs(amount));
    done = amount >= 0 ? shiftChannelVector<true>(bytes, count, channel, step)
                       : shiftChannelVector<false>(bytes, count, channel, step);
#else
    (void)amount;
#endif
    // done is a multiple of 48, so starting at done + channel lands on the same channel; the other
    // bytes are left alone.
    for (std::size_t i = done + std::size_t(channel); i < count; i += 3)
        bytes[i] = table[bytes[i]];
}

void contrastBytes(std::uint8_t* bytes, std::size_t count, int amount, int mean,
                   const ByteTable& table)
{
#if defined(VORNAKEL_PIXELS_AVX512)
    // With AVX-512 the whole row, tail included, goes through the table, and the mean-based vector
    // code is not used.
    if (haveAvx512())
        return lookUpBytesAvx512(bytes, count, table);
#endif
    std::size_t i = 0;
#if defined(VORNAKEL_PIXELS_AVX2)
    // At amount 0 the AVX2 code and both SSE2 branches are skipped, so the identity table does the
    // whole row.
    if (haveAvx2() && amount != 0)
        i = contrastAvx2(bytes, count, amount, mean);
#endif
#if defined(__SSE2__)
    // SSE2 picks up after AVX2, leaving at most one more 16-byte block, or it takes all the blocks
    // when AVX2 was not used.
    const __m128i meanBytes = bytes16(mean);
    if (amount > 0) {
        const __m128i step = bytes16(amount);
        for (; i + 16 <= count; i += 16)
            store(bytes + i, contrastUp(load(bytes + i), meanBytes, step));
    } else if (amount < 0) {
        const __m128i a16 = _mm_set1_epi16(short(-amount));
        for (; i + 16 <= count; i += 16)
            store(bytes + i, contrastDown(load(bytes + i), meanBytes, a16));
    }
#else
    (void)amount;
    (void)mean;
#endif
    applyTable(bytes, i, count, table);
}

void addChannelSums(const std::uint8_t* bytes, std::size_t count, std::uint64_t sums[3])
{
    std::size_t i = 0;
#if defined(VORNAKEL_PIXELS_AVX2)
    // AVX2 handles whole 96-byte groups first; SSE2 then takes at most one more 48-byte group,
    // since fewer than 96 bytes remain.
    if (haveAvx2())
        i = addChannelSumsAvx2(bytes, count, sums);
#endif
#if defined(__SSE2__)
    // 16-bit lanes, six per 48-byte group, each always the same channel; emptied before they
    // can overflow (256 groups x 255 < 65536).
    const __m128i zero = _mm_setzero_si128();
    while (i + 48 <= count) {
        __m128i a = zero, b = zero, c = zero, d = zero, e = zero, f = zero;
        for (int group = 0; group < 256 && i + 48 <= count; ++group, i += 48) {
            const __m128i v0 = load(bytes + i);
            const __m128i v1 = load(bytes + i + 16);
            const __m128i v2 = load(bytes + i + 32);
            a = _mm_add_epi16(a, _mm_unpacklo_epi8(v0, zero));
            b = _mm_add_epi16(b, _mm_unpackhi_epi8(v0, zero));
            c = _mm_add_epi16(c, _mm_unpacklo_epi8(v1, zero));
            d = _mm_add_epi16(d, _mm_unpackhi_epi8(v1, zero));
            e = _mm_add_epi16(e, _mm_unpacklo_epi8(v2, zero));
            f = _mm_add_epi16(f, _mm_unpackhi_epi8(v2, zero));
        }
        const __m128i lanes[6] = {a, b, c, d, e, f};
        for (int half = 0; half < 6; ++half) {
            alignas(16) std::uint16_t lane[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lane), lanes[half]);
            // Element j of accumulator half is byte 8 x half + j of the group, so (8 x half + j) %
            // 3 is its channel; for example, half 2 with j 3 is byte 19, a green byte.
            for (int j = 0; j < 8; ++j)
                sums[(8 * half + j) % 3] += lane[j];
        }
    }
#endif
    // This loop takes whole pixels from a pixel boundary, because every vector step consumed a
    // multiple of 3 bytes.
    for (; i < count; i += 3) {
        sums[0] += bytes[i];
        sums[1] += bytes[i + 1];
        sums[2] += bytes[i + 2];
    }
}

} // namespace vornakel::pixels::detail
