// The pixel routines on a 3840 x 2160 picture against memcpy, timed in alternating pairs (memcpy,
// routine, memcpy, routine, ...) so that both see the same load on a shared machine. Prints per
// routine the median time and the ratio to the memcpy of the same pair (min / median / max).
//
//     pixels_pairs [ROUNDS] [NAME-FILTER]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "picture/pixels/ColourRoutines.h"
#include "picture/pixels/Rotations.h"
#include "RandomPicture.h"

namespace {

using namespace vornakel;
using namespace vornakel::pixels;

constexpr int kWidth = bench::kPictureWidth;
constexpr int kHeight = bench::kPictureHeight;

// Elapsed time of one call in milliseconds, measured with steady_clock so clock adjustments cannot
// skew it.
double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Takes the middle value, or the mean of the two middle values for an even count, so {1, 2, 4,
    // 9} gives 3. rounds is at least 1, so the vector is never empty.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A count of "0" or non-numeric text becomes one round, so the median, min and max always have
    // values.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const std::string filter = argc > 2 ? argv[2] : "";
    const BmpImage source = bench::randomPicture();
    BmpImage target(source.size());
    // Each result adds one byte to this volatile sink, which keeps the compiler from skipping the
    // work being timed.
    volatile std::uint8_t sink = 0;
    const auto keep = [&](const BmpImage& result) { sink = sink + result[result.size() / 2]; };

    struct Routine {
        std::string name;
        std::function<BmpImage()> run;
    };
    const std::vector<Routine> routines = {
        {"copy into a new BmpImage", [&] { return BmpImage(source.begin(), source.end()); }},
        {"brightness +37", [&] { return ApplyBrightness(source, kWidth, kHeight, 37); }},
        {"brightness -37", [&] { return ApplyBrightness(source, kWidth, kHeight, -37); }},
        {"channel shift red +37", [&] { return ApplyChannelShift(source, kWidth, kHeight, 37, kRedChannelOffset); }},
        {"channel shift red -37", [&] { return ApplyChannelShift(source, kWidth, kHeight, -37, kRedChannelOffset); }},
        {"contrast +37", [&] { return ApplyContrast(source, kWidth, kHeight, 37); }},
        {"contrast -37", [&] { return ApplyContrast(source, kWidth, kHeight, -37); }},
        {"saturation +37", [&] { return ApplySaturation(source, kWidth, kHeight, 37); }},
        {"saturation -37", [&] { return ApplySaturation(source, kWidth, kHeight, -37); }},
        {"turn left", [&] { return RotatePictureLeft(source, kWidth, kHeight); }},
        {"turn right", [&] { return RotatePictureRight(source, kWidth, kHeight); }},
        {"half turn", [&] { return RotatePicture180(source, kWidth, kHeight); }},
    };

    std::printf("%-26s %9s %9s   %s\n", "routine", "ms", "memcpy", "ratio min / median / max");
    for (const Routine& routine : routines) {
        // The filter matches any part of the name, so "turn" selects all three rotations.
        if (!filter.empty() && routine.name.find(filter) == std::string::npos)
            continue;
        const auto copy = [&] {
            std::memcpy(target.data(), source.data(), source.size());
            sink = sink + target[target.size() / 2];
        };
        const auto work = [&] { keep(routine.run()); };
        // One untimed run of each first, so that first-use costs do not fall into the first pair.
        copy(); // warm-up of both
        work();
        std::vector<double> copies, times, ratios;
        for (int i = 0; i < rounds; ++i) {
            const double c = millisecondsOf(copy);
            const double t = millisecondsOf(work);
            copies.push_back(c);
            times.push_back(t);
            // Each ratio comes from one pair: a 6 ms routine next to a 2 ms memcpy gives 3.00.
            ratios.push_back(t / c);
        }
        // The time columns are medians taken separately, and the ratio columns come from the
        // per-pair ratios.
        std::printf("%-26s %9.2f %9.2f   %.2f / %.2f / %.2f\n", routine.name.c_str(), median(times), median(copies),
                    *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    return 0;
}
