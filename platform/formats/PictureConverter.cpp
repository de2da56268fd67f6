#include "platform/formats/PictureConverter.h"

#include "platform/core/FailureText.h"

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

ConversionResult cannotReadSource(const std::string& path, int error)
{
    return failed(cannotRead(path, failureReason(error)));
}

// The source file, open for reading, and its size.
class SourceFile {
public:
    ~SourceFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    ConversionResult open(const std::string& path)
    {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return cannotReadSource(path, errno);
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
            return cannotReadSource(path, S_ISDIR(info.st_mode) ? EISDIR : errno ? errno : EINVAL);
        if (std::uint64_t(info.st_size) > kMaxSourceBytes)
            return failed(cannotRead(path, "图片太大，无法转换"));
        size_ = std::uint64_t(info.st_size);
        return succeeded();
    }

    // Up to bytes.size() bytes from offset; fewer only at the end of the file.
    ConversionResult read(const std::string& path, std::uint64_t offset, std::vector<std::uint8_t>& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return cannotReadSource(path, errno);
            if (got == 0)
                break;
            done += std::size_t(got);
        }
        bytes.resize(done);
        return succeeded();
    }

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

ConversionResult notABmp(const std::string& path)
{
    return failed(cannotRead(path, "这不是完整的24位BMP图片"));
}

// JPEG, PNG and TIFF read the pixels from the file as they go; the others want the whole picture.
bool readsAsItGoes(PictureFormat format)
{
    return format == PictureFormat::Jpeg || format == PictureFormat::Png || format == PictureFormat::Tiff;
}

// picture: the whole picture in memory, for the formats that do not read as they go.
ConversionResult writeFormat(const BmpSource& source, const std::optional<BmpView>& picture, std::FILE* out,
                             PictureFormat format, int jpegQuality)
{
    switch (format) {
    case PictureFormat::Jpeg: return writeJpeg(source, out, jpegQuality);
    case PictureFormat::Png: return writePng(source, out);
    case PictureFormat::Tiff: return writeTiff(source, out);
    case PictureFormat::Ppm: return writePpm(*picture, out);
    case PictureFormat::Pgm: return writePgm(*picture, out);
    case PictureFormat::Pbm: return writePbm(*picture, out);
    case PictureFormat::Pcx: return writePcx(*picture, out);
    case PictureFormat::Pics: return writePict(*picture, out);
    case PictureFormat::Sgi: return writeSgi(*picture, out);
    }
    return failed("未知的图片格式");
}

} // namespace

ConversionResult convertBmpFile(const std::string& sourceBmpPath, const std::string& targetPath,
                                PictureFormat format, int jpegQuality)
{
    if (format == PictureFormat::Jpeg && (jpegQuality < 0 || jpegQuality > 100))
        return failed("JPEG质量必须在0到100之间，而不是" + std::to_string(jpegQuality));

    SourceFile file;
    if (ConversionResult opened = file.open(sourceBmpPath); !opened.ok)
        return opened;
    std::vector<std::uint8_t> bytes(readsAsItGoes(format) ? kBmpHeaderSize : file.size());
    if (ConversionResult read = file.read(sourceBmpPath, 0, bytes); !read.ok)
        return read;
    const std::optional<BmpLayout> layout = parseBmp24Layout(bytes, file.size());
    const std::optional<BmpView> picture = readsAsItGoes(format) ? std::nullopt : parseBmp24(bytes);
    if (!layout || (!readsAsItGoes(format) && !picture))
        return notABmp(sourceBmpPath);
    const BmpSource source{file.fd(), *layout, sourceBmpPath};

    ReplacingFile target(targetPath);
    std::string error;
    if (!target.open(error))
        return failed(error);
    const ConversionResult written = writeFormat(source, picture, target.stream(), format, jpegQuality);
    if (!written.ok) {
        // A writer stopped by a failed write: that is the file's failure, told as such and with its name.
        if (std::ferror(target.stream()) && !target.commit(error))
            return failed(error);
        return written; // the temporary file goes with target
    }
    if (!target.commit(error))
        return failed(error);
    return succeeded();
}

} // namespace vornakel
