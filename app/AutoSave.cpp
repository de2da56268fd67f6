#include "app/AutoSave.h"

#include "app/MainWindow.h"
#include "app/saving/TemporaryPicture.h"
#include "app/saving/UnsavedPicture.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"
#include "platform/core/ProgramFolders.h"

#include <QString>

#include <cstdio>

namespace vornakel {

namespace {

std::string lowerCase(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

std::string saveAsJpeg(const BmpImage& picture, const std::string& target)
{
    return saveConvertedFile(picture, target, PictureFormat::Jpeg);
}

} // namespace

std::string timeStampedFileName(const std::tm& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d年%02d月%02d日%02d时%02d分%02d秒", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string timeStampedFileName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return timeStampedFileName(local);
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
    const BmpImage picture = window->mainCanvas()->picture();
    const std::string name = timeStampedFileName();
    std::string error;
    if (path.empty()) {
        error = saveAsJpeg(picture, appendPath(programFolder(kScreenshotsFolder), "\\" + name + ".jpg"));
    } else {
        const std::string folder = folderWithSeparator(path);
        if (lowerCase(mode) == "bmp")
            error = saveBmpFile(picture, folder + name + ".bmp");
        else
            error = saveAsJpeg(picture, folder + name + ".jpg");
    }
    // The screenshot stays in MainCanvas, so it can still be saved by hand.
    if (!error.empty())
        reportUnsavedPicture(window, error);
}

} // namespace vornakel
