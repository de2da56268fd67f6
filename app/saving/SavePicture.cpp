/*
 * Saves a canvas's picture to a file the user names, choosing the writer from the name's
 * extension. SavePictureAs opens the dialog from pictureSaveDialogSpec in the screenshots folder.
 * It writes "bmp" directly and sends the nine names in kConvertedFormats to saveConvertedFile. For
 * any other extension it writes "temp.bmp" and reports the name together with every accepted
 * extension. Write failures go to reportUnsavedPicture.
 */
#include "app/saving/SavePicture.h"

#include "app/saving/TemporaryPicture.h"
#include "app/saving/UnsavedPicture.h"
#include "platform/Canvas.h"
#include "platform/core/ProgramFolders.h"
#include "platform/formats/PictureConverter.h"

#include <QStringList>

#include <algorithm>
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

// The text after the last "." of the whole path; empty when there is none.
std::string extensionOf(const std::string& path)
{
    // The search covers the whole path, so a dot in a folder name counts: "/a.b/pic" gives
    // "b/pic".
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

QString unknownExtensionMessage(const std::string& path, const std::string& extension)
{
    // bmp is listed first by hand because it is saved without kConvertedFormats.
    QStringList names{QStringLiteral("bmp")};
    for (const auto& entry : kConvertedFormats)
        names << QString::fromLatin1(entry.first);
    // An extension containing '/' came from a dot in a folder name, so the message treats it as no
    // extension at all.
    const QString named = extension.empty() || extension.find('/') != std::string::npos
                              ? QStringLiteral("文件名没有扩展名")
                              : QStringLiteral("扩展名“%1”不是可以保存的图片格式").arg(QString::fromStdString(extension));
    return QStringLiteral("图片没有保存到“%1”：%2。\n请用以下扩展名之一（小写）：%3")
        .arg(QString::fromStdString(path), named, names.join(QStringLiteral("、")));
}

} // namespace

FileDialogSpec pictureSaveDialogSpec()
{
    FileDialogSpec spec;
    spec.title = QStringLiteral("保存抓屏图片");
    spec.defaultName = QStringLiteral("未命名");
    spec.defaultExtension = QStringLiteral("bmp");
    // Shown names and patterns alternate, each separated from the next by '|'.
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
    // The comparison is exact, so "PIC.JPG" gives "JPG", which matches no entry and saves nothing.
    const std::string extension = extensionOf(path);
    // The picture is taken only after a name was chosen, so cancelling the dialog copies nothing.
    const BmpImage picture = canvas.picture();
    std::string error;
    if (extension == "bmp") {
        error = saveBmpFile(picture, path);
    } else {
        const auto format = std::find_if(kConvertedFormats.begin(), kConvertedFormats.end(),
                                          [&](const auto& entry) { return extension == entry.first; });
        if (format == kConvertedFormats.end()) {
            // "temp.bmp" is written as for any other name, but there is nothing to convert it to.
            writeTemporaryBmp(picture);
            reportProblem(window, unknownExtensionMessage(path, extension));
            return;
        }
        error = saveConvertedFile(picture, path, format->second);
    }
    // An empty error text means the file was written.
    if (!error.empty())
        reportUnsavedPicture(window, error);
}

} // namespace vornakel
