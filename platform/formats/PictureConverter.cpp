#include "platform/formats/PictureConverter.h"

#include "platform/formats/PictureWriters.h"
#include "platform/formats/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vornakel {

namespace {

// Larger sources are refused rather than read into memory: no screen is that large.
constexpr std::uint64_t kMaxSourceBytes = std::uint64_t(1) << 31;

ConversionResult readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    const auto cannotRead = [&](int error) {
        return failed("Cannot read the picture \"" + path + "\": " + std::strerror(error));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return cannotRead(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno ? errno : EINVAL;
        ::close(fd);
        return cannotRead(error);
    }
    if (std::uint64_t(info.st_size) > kMaxSourceBytes) {
        ::close(fd);
        return failed("The picture \"" + path + "\" is too large to convert");
    }
    bytes.resize(std::size_t(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return cannotRead(error);
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    ::close(fd);
    bytes.resize(done);
    return succeeded();
}

ConversionResult writeFormat(const BmpView& picture, std::FILE* out, PictureFormat format, int jpegQuality)
{
    switch (format) {
    case PictureFormat::Jpeg: return writeJpeg(picture, out, jpegQuality);
    case PictureFormat::Tiff: return writeTiff(picture, out);
    case PictureFormat::Png: return writePng(picture, out);
    case PictureFormat::Ppm: return writePpm(picture, out);
    case PictureFormat::Pgm: return writePgm(picture, out);
    case PictureFormat::Pbm: return writePbm(picture, out);
    case PictureFormat::Pcx: return writePcx(picture, out);
    case PictureFormat::Pics: return writePict(picture, out);
    case PictureFormat::Sgi: return writeSgi(picture, out);
    }
    return failed("Unknown picture format");
}

} // namespace

ConversionResult convertBmpFile(const std::string& sourceBmpPath, const std::string& targetPath,
                                PictureFormat format, int jpegQuality)
{
    if (format == PictureFormat::Jpeg && (jpegQuality < 0 || jpegQuality > 100))
        return failed("The JPEG quality must lie between 0 and 100, not " + std::to_string(jpegQuality));

    std::vector<std::uint8_t> source;
    if (ConversionResult read = readWholeFile(sourceBmpPath, source); !read.ok)
        return read;
    const std::optional<BmpView> picture = parseBmp24(source);
    if (!picture)
        return failed("The file \"" + sourceBmpPath + "\" is not a complete 24-bit BMP picture");

    ReplacingFile target(targetPath);
    std::string error;
    if (!target.open(error))
        return failed(error);
    if (ConversionResult written = writeFormat(*picture, target.stream(), format, jpegQuality); !written.ok)
        return written; // the temporary file goes with target
    if (!target.commit(error))
        return failed(error);
    return succeeded();
}

} // namespace vornakel
