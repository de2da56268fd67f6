#include "recording/UnfinishedRecordings.h"

#include "platform/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/TemporaryFolder.h"
#include "platform/core/WavFile.h"
#include "recording/format/RecordingFileReader.h"
#include "recording/format/RecordingRecovery.h"
#include "resources/RecordingTail.h"

#include <QString>

#include <algorithm>
#include <cstdlib>

namespace vornakel {

namespace {

// Beside "temp.wav" in the instance's folder: "<width> <height>\n<path of the RecordingFile>".
constexpr const char* kMarkName = "recording.unfinished";
constexpr const char* kSoundName = "temp.wav";

struct Message {
    QString text;
    bool failed = false;
};

struct Mark {
    std::string path;
    std::uint32_t width = 0, height = 0;
};

std::optional<Mark> readMark(const std::string& file)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(file);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t newline = text.find('\n');
    if (newline == std::string::npos || newline + 1 == text.size())
        return std::nullopt;
    Mark mark;
    char* end = nullptr;
    mark.width = std::uint32_t(std::strtoul(text.c_str(), &end, 10));
    mark.height = std::uint32_t(std::strtoul(end, nullptr, 10));
    mark.path = text.substr(newline + 1);
    return mark;
}

// Recovers the recording one ended instance left in `folder`; the message for the user, if any.
std::optional<Message> recoverFrom(const std::string& folder)
{
    const std::string markFile = folder + kMarkName;
    if (!fileExists(markFile))
        return std::nullopt;
    const std::optional<Mark> mark = readMark(markFile);
    const std::string sound = folder + kSoundName;
    if (!mark) {
        deleteFile(markFile);
        return std::nullopt;
    }
    // The sound written so far, with the sizes its header lacks.
    const std::optional<std::int64_t> soundMs = completeWavFile(sound);
    using Outcome = recording::RecoveryResult::Outcome;
    const recording::RecoveryResult result =
        recording::recoverRecording(mark->path, mark->width, mark->height, soundMs ? sound : std::string(), recordingTail());
    const QString file = QString::fromStdString(mark->path);
    if (result.outcome == Outcome::Failed) // kept for another try at the next start
        return Message{QStringLiteral("上次录象没有正常结束，录象文件无法恢复（%1）：\n%2")
                           .arg(QString::fromStdString(result.failure), file),
                       true};
    deleteFile(sound);
    deleteFile(markFile);
    if (result.outcome != Outcome::Recovered)
        return std::nullopt;
    // As long as it plays: its pictures, and its sound as far as the player takes it.
    const std::int64_t picturesMs = std::max(result.lastElapsedMs, 0);
    const std::int64_t playsMs = std::max(
        picturesMs, std::min<std::int64_t>(result.silent ? 0 : soundMs.value_or(0),
                                           picturesMs + std::int64_t(recording::kSoundBeyondPicturesMs)));
    const QString seconds = QString::number(double(playsMs) / 1000.0, 'f', 1);
    const QString silent = result.silent ? QStringLiteral("，但没有声音") : QString();
    return Message{QStringLiteral("上次录象没有正常结束，录象文件已恢复，共 %1 秒%2，可以播放：\n%3").arg(seconds, silent, file)};
}

} // namespace

void markRecordingUnfinished(const std::string& path, int width, int height)
{
    const std::string markFile = temporaryFilePath(kMarkName);
    const std::string text = std::to_string(width) + " " + std::to_string(height) + "\n" + path;
    // Without the mark the recording runs as well; only a crash would lose it whole.
    if (!markFile.empty())
        overwriteFile(markFile, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void clearUnfinishedRecordingMark()
{
    if (const std::string markFile = temporaryFilePath(kMarkName); !markFile.empty())
        deleteFile(markFile);
}

void recoverUnfinishedRecordings(QWidget* parent)
{
    std::vector<Message> messages;
    forEachAbandonedTemporaryFolder([&messages](const std::string& folder) {
        if (std::optional<Message> message = recoverFrom(folder))
            messages.push_back(*message);
    });
    for (const Message& message : messages) {
        if (message.failed)
            showMessageBox(parent, message.text, 16, QStringLiteral("错误"));
        else
            showMessageBox(parent, message.text, 64);
    }
}

} // namespace vornakel
