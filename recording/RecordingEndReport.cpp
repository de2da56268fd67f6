/*
 * Turns a FinishResult into the message for the user and, from the recording thread, queues the
 * stop and the message box onto the UI thread.
 */
#include "recording/RecordingEndReport.h"

#include "platform/Dialogs.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingHost.h"

#include <QCoreApplication>

namespace vornakel {

std::optional<QString> recordingEndMessage(const recording::FinishResult& result, const std::string& path)
{
    const QString file = QString::fromStdString(path);
    const QString reason = QString::fromStdString(result.failure);
    // The checks run from worst to mildest: an unplayable file, then a recording cut short, then
    // one without sound. Only the first that holds gives the message.
    if (!result.playable)
        return QStringLiteral("录象文件写入失败（%1），文件没有写完，无法播放：\n%2").arg(reason, file);
    // Seconds with one decimal: a lastElapsedMs of 12345 gives "12.3".
    const QString seconds = QString::number(result.lastElapsedMs / 1000.0, 'f', 1);
    if (result.cutShort) {
        const QString sound = result.silent ? QStringLiteral("，但没有声音") : QString();
        return QStringLiteral("录象文件写入失败（%1），录象已停止。\n文件保存了前 %2 秒的录象%3，可以播放：\n%4")
            .arg(reason, seconds, sound, file);
    }
    if (result.silent) {
        if (!reason.isEmpty())
            return QStringLiteral("录音写入失败（%1），录象文件没有声音：\n%2").arg(reason, file);
        return QStringLiteral("录音无法读取，录象文件没有声音：\n%1").arg(file);
    }
    return std::nullopt;
}

void reportRecordingEnd(bool stoppedByItself, std::optional<QString> message)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Nothing is queued when the user stopped the recording and the file needs no word.
    if (!application || (!stoppedByItself && !message))
        return;
    QMetaObject::invokeMethod(
        application,
        [message] {
            StopRecording();
            if (message)
                showMessageBox(recordingWindow(), *message, 16, QStringLiteral("错误"));
        },
        Qt::QueuedConnection);
}

} // namespace vornakel
