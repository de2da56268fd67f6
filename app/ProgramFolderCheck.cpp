/*
 * Collects one warning line for each place that cannot be written, then shows all of them in a
 * single report only when at least one was found. The places are the program directory, followed
 * by what its loss costs, and then each of the two program folders.
 */
#include "app/ProgramFolderCheck.h"

#include "app/Skin.h"
#include "app/saving/UnsavedPicture.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/ProgramFolders.h"

#include <QStringList>

namespace vornakel {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

} // namespace

void warnAboutUnwritableProgramFolders(QWidget* parent)
{
    QStringList lines;
    const std::string directory = programDirectory();
    // whyNotWritable gives an empty string when the place can be written; otherwise its text is
    // the reason shown in parentheses.
    if (const std::string why = whyNotWritable(directory); !why.empty()) {
        lines << QStringLiteral("程序文件夹“%1”不能写入（%2）：").arg(text(directory), text(why));
        // The skin line is added only when no library file exists yet, since InstallSkinLibrary
        // uses an existing file as it is.
        if (!fileExists(skinLibraryPath()))
            lines << QStringLiteral("· 不能写入皮肤库，程序没有皮肤；");
        lines << QStringLiteral("· 保存选项（config.ini）和声音设置（配置.ini）不能保存。");
    }
    const struct {
        const char* name;
        QString lost;
    } folders[] = {
        {kScreenshotsFolder, QStringLiteral("截屏不能保存到这里（没有设置保存目录时的自动保存和保存对话框的起始文件夹）")},
        {kRecordingsFolder, QStringLiteral("录象不能保存到这里（录象的默认文件夹）")},
    };
    for (const auto& folder : folders) {
        const std::string path = programFolder(folder.name);
        if (const std::string why = whyNotWritable(path); !why.empty())
            lines << QStringLiteral("文件夹“%1”不能写入（%2）：%3。").arg(text(path), text(why), folder.lost);
    }
    if (!lines.isEmpty())
        reportProblem(parent, lines.join(QLatin1Char('\n')), 48);
}

} // namespace vornakel
