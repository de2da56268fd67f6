// PPM (P6), PGM (P5) and PBM (P4): the binary Netpbm formats, rows from the top, no padding
// except that a PBM row fills its last byte.
#include "platform/formats/BmpRowReader.h"
#include "platform/formats/PictureWriters.h"

#include <algorithm>

namespace vornakel {

namespace {

// header is a printf format taking the width and the height; rowOf(reader, y) gives row y.
template <typename RowOf>
ConversionResult writeNetpbm(const BmpView& picture, std::FILE* out, const char* header, RowOf rowOf)
{
    BmpRowReader rows(picture);
    std::fprintf(out, header, rows.width(), rows.height());
    for (std::uint32_t y = 0; y < rows.height(); ++y) {
        const std::span<const std::uint8_t> row = rowOf(rows, y);
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return succeeded();
}

} // namespace

ConversionResult writePpm(const BmpView& picture, std::FILE* out)
{
    return writeNetpbm(picture, out, "P6\n%u %u\n255\n", [](BmpRowReader& rows, std::uint32_t y) { return rows.rgb(y); });
}

ConversionResult writePgm(const BmpView& picture, std::FILE* out)
{
    return writeNetpbm(picture, out, "P5\n%u %u\n255\n", [](BmpRowReader& rows, std::uint32_t y) { return rows.grey(y); });
}

// A PBM bit of 1 is black; isBlack holds the rule.
ConversionResult writePbm(const BmpView& picture, std::FILE* out)
{
    std::vector<std::uint8_t> bits((std::size_t(picture.width) + 7) / 8);
    return writeNetpbm(picture, out, "P4\n%u %u\n", [&bits](BmpRowReader& rows, std::uint32_t y) {
        std::fill(bits.begin(), bits.end(), 0);
        const auto grey = rows.grey(y);
        for (std::size_t x = 0; x < grey.size(); ++x)
            if (isBlack(grey[x]))
                bits[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        return std::span<const std::uint8_t>(bits);
    });
}

} // namespace vornakel
