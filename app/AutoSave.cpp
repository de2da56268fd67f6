#include "app/AutoSave.h"

#include "app/MainWindow.h"
#include "app/saving/TemporaryPicture.h"
#include "app/saving/UnsavedPicture.h"
#include "platform/Canvas.h"
#include "platform/core/Files.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"
#include "platform/core/ProgramFolders.h"

#include <QString>

#include <cstdio>

namespace vornakel {

namespace {

std::string lowerCase(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

struct SavedName {
    std::string error;       // empty when saved
    std::string sameFailure; // the error with the folder in place of the file's own name
};

// Saves under stem's name or, when that is taken, stem-2, stem-3, ...: an existing file is never
// replaced, also not one that another instance of the program is writing at the same moment.
SavedName saveUnderNewName(const BmpImage& picture, const std::string& stem, bool bmp)
{
    const std::string extension = bmp ? ".bmp" : ".jpg";
    SavedName result;
    std::string target = createNewFile(stem, extension, result.error);
    if (!target.empty()) {
        result.error = bmp ? saveBmpFile(picture, target) : saveConvertedFile(picture, target, PictureFormat::Jpeg);
        if (!result.error.empty())
            deleteFile(target);
    } else {
        target = stem + extension;
    }
    result.sameFailure = result.error;
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    for (std::size_t at; (at = result.sameFailure.find(target)) != std::string::npos;)
        result.sameFailure.replace(at, target.size(), folder);
    return result;
}

} // namespace

std::string timeStampedFileName(const std::tm& time, int milliseconds)
{
    char text[80];
    std::snprintf(text, sizeof text, "%04d年%02d月%02d日%02d时%02d分%02d秒%03d毫秒", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, milliseconds);
    return text;
}

std::string timeStampedFileName()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return timeStampedFileName(local, int(now.tv_nsec / 1000000));
}

std::string folderWithSeparator(const std::string& folder)
{
    std::string result = folder;
    if (!result.empty() && result.back() == '\\')
        result.pop_back();
    else if (endsWithSeparator(result))
        return result;
    return result + "/";
}

void AutoSaveCapture()
{
    MainWindow* window = mainWindow();
    if (!window)
        return;
    const std::string settings = programPath(kSaveSettingsFile);
    if (lowerCase(readIniValue(settings, kSaveSection, kSaveMethodKey)) != "auto") {
        window->setWindowState(Qt::WindowNoState);
        return;
    }
    const std::string path = readIniValue(settings, kSaveSection, kSavePathKey);
    const std::string mode = readIniValue(settings, kSaveSection, kSaveModeKey);
    // A click without a drag selects nothing: there is no picture to save, not even an empty one.
    const Canvas& canvas = *window->mainCanvas();
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return;
    const BmpImage picture = canvas.picture();
    const bool bmp = !path.empty() && lowerCase(mode) == "bmp";
    const std::string folder = folderWithSeparator(path.empty() ? programFolder(kScreenshotsFolder) : path);
    const SavedName saved = saveUnderNewName(picture, folder + timeStampedFileName(), bmp);
    // The screenshot stays in MainCanvas, so it can still be saved by hand. Captures in a row into
    // the same broken folder fail alike: one message says it for them all.
    if (!saved.error.empty())
        reportUnsavedPicture(window, saved.error, saved.sameFailure);
}

} // namespace vornakel
