#include "app/saving/SavePicture.h"

#include "app/saving/TemporaryPicture.h"
#include "platform/Canvas.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/ProgramFolders.h"
#include "platform/formats/PictureConverter.h"

#include <array>
#include <string>
#include <utility>

namespace vornakel {

namespace {

// The converted formats, in the order their extensions are tested.
constexpr std::array<std::pair<const char*, PictureFormat>, 9> kConvertedFormats{{
    {"jpg", PictureFormat::Jpeg},
    {"tiff", PictureFormat::Tiff},
    {"png", PictureFormat::Png},
    {"ppm", PictureFormat::Ppm},
    {"pgm", PictureFormat::Pgm},
    {"pbm", PictureFormat::Pbm},
    {"pcx", PictureFormat::Pcx},
    {"pics", PictureFormat::Pics},
    {"sgi", PictureFormat::Sgi},
}};

constexpr int kJpegQuality = 75;

// The text after the last "." of the whole path; empty when there is none.
std::string extensionOf(const std::string& path)
{
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

} // namespace

FileDialogSpec pictureSaveDialogSpec()
{
    FileDialogSpec spec;
    spec.title = QStringLiteral("保存抓屏图片");
    spec.defaultName = QStringLiteral("未命名");
    spec.defaultExtension = QStringLiteral("bmp");
    spec.filter = QStringLiteral("BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|*.jpg|TIFF文件(*.tiff)|*.tiff|"
                                 "PNG文件(*.png)|*.png|PPM文件(*.ppm)|*.ppm|PGM文件(*.pgm)|*.pgm|"
                                 "PBM文件(*.pbm)|*.pbm|PCX文件(*.pcx)|*.pcx|PICS文件(*.pcis)|*.pics|"
                                 "SGI文件(*.sgi)|*.sgi");
    return spec;
}

void SavePictureAs(QWidget* window, Canvas& canvas)
{
    FileDialogSpec spec = pictureSaveDialogSpec();
    spec.initialFolder = QString::fromStdString(programFolder(kScreenshotsFolder));
    // The dialog belongs to the canvas's window so that it stays above it (the picture processor is
    // modal over MainWindow).
    const auto chosen = askSaveFileName(window, spec);
    if (!chosen)
        return;
    const std::string path = chosen->toStdString();
    const std::string extension = extensionOf(path);
    if (extension == "bmp") {
        writeWholeFile(path, canvas.picture());
        return;
    }
    const std::string temporaryBmp = writeTemporaryBmp(canvas.picture());
    for (const auto& [name, format] : kConvertedFormats) {
        if (extension == name) {
            convertBmpFile(temporaryBmp, path, format, kJpegQuality);
            return;
        }
    }
}

} // namespace vornakel
