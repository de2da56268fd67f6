#include "recording/RecordingControl.h"

#include "platform/Dialogs.h"
#include "platform/WindowMinimise.h"
#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"
#include "platform/core/ProgramFolders.h"
#include "recording/AudioControl.h"
#include "recording/RecordingGlobals.h"
#include "recording/RecordingHost.h"
#include "recording/RecordingScreen.h"
#include "recording/RecordingThread.h"
#include "resources/RecordingIcon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace vornakel {

int RecordingActive = 0;

namespace {

std::thread recordingThread;
std::atomic<bool> recordingThreadEnded{true};
std::vector<std::uint8_t> windowIconBytes;

void setWindowIconBytes(std::vector<std::uint8_t> bytes)
{
    windowIconBytes = std::move(bytes);
    QWidget* window = recordingWindow();
    if (!window)
        return;
    QPixmap picture;
    if (!windowIconBytes.empty())
        picture.loadFromData(windowIconBytes.data(), uint(windowIconBytes.size()), "ICO");
    window->setWindowIcon(picture.isNull() ? QIcon() : QIcon(picture));
}

template <typename Buffer>
void releaseBuffer(Buffer& buffer)
{
    Buffer().swap(buffer);
}

void releaseBuffer(std::unique_ptr<recording::FrameBuffer>& buffer) { buffer.reset(); }

// The window manager gives the focus back to the window once the dialog has gone, and that
// activation (which stops a recording) arrives later than the dialog's answer. Let it arrive
// before the recording starts.
void settleActivation(QWidget& window)
{
    if (!window.isVisible() || window.isMinimized())
        return;
    QElapsedTimer waited;
    waited.start();
    while (!window.isActiveWindow() && waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QTimer& IconBlinkTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, [] { OnIconBlinkTimer(); });
    }
    return *timer;
}

const std::vector<std::uint8_t>& recordingWindowIconBytes() { return windowIconBytes; }

void StartRecording()
{
    const std::string folder = ensureProgramFolder(kRecordingsFolder);
    FileDialogSpec spec;
    spec.title = QStringLiteral("请输入文件名");
    spec.defaultName = QStringLiteral("未命名");
    spec.filter = QStringLiteral("录像文件(*.exe)|*.exe");
    spec.initialFolder = QString::fromStdString(folder);
    spec.defaultExtension = QStringLiteral("exe");
    const auto path = askSaveFileName(recordingWindow(), spec);
    if (!path)
        return;
    // A file that cannot be made is said now, not found out later from a recording without one.
    if (const std::string problem = fileCreationProblem(path->toStdString()); !problem.empty()) {
        showMessageBox(recordingWindow(),
                       QStringLiteral("无法创建录象文件\n%1\n%2").arg(*path, QString::fromLocal8Bit(problem)), 16);
        return;
    }
    // The recording state is single: a previous recording still finishing its file keeps it
    // until it is done.
    waitForRecordingThread();
    if (QWidget* window = recordingWindow()) {
        settleActivation(*window);
        minimiseWindow(*window);
    }
    RecordingActive = 1;
    IconBlinkTimer().start(100);
    LaunchRecordingThread(path->toStdString());
}

void LaunchRecordingThread(const std::string& path)
{
    waitForRecordingThread();
    RecordingPath = path;
    FrameBuffer = std::make_unique<recording::FrameBuffer>(frameBufferCapacity());
    RecordingScreenSize = recordingScreenSize();
    const std::size_t width = std::size_t(std::max(RecordingScreenSize.x, 0));
    const std::size_t height = std::size_t(std::max(RecordingScreenSize.y, 0));
    // Both snapshots get their pages now, at the screen's size, so that the first grab writes over
    // them: one into fresh pages would hold the first frames up while the system clears them (at
    // 3840x2160 about 6000 pages).
    PreviousSnapshot.assign(bmpFileSize(width, height), 0);
    CurrentSnapshot.assign(bmpFileSize(width, height), 0);
    StopRequested = false;
    ControlAudioRecorder(1);
    // The toolkit ends the process by exit() when its X connection breaks (a logout, a crash of
    // the X server, a dropped remote session), bypassing the event loop: a running recording is
    // finished there. exit() destroys the statics made after this registration before it runs
    // it, so it comes once the start has made what the recording thread uses.
    [[maybe_unused]] static const bool finishedAtExit = std::atexit(finishRecordingThread) == 0;
    recordingThreadEnded = false;
    recordingThread = std::thread([] {
        RecordingThreadEntry();
        recordingThreadEnded = true;
    });
}

void StopRecording()
{
    if (RecordingActive != 1)
        return;
    RequestRecordingStop();
    IconBlinkTimer().stop();
    IconBlinkTimer().setInterval(0);
    RecordingActive = 0;
    setWindowIconBytes({});
}

void RequestRecordingStop() { StopRequested = true; }

void OnIconBlinkTimer()
{
    if (windowIconBytes.empty())
        setWindowIconBytes({RecordingIcon.begin(), RecordingIcon.end()});
    else
        setWindowIconBytes({});
}

bool recordingThreadAlive() { return recordingThread.joinable() && !recordingThreadEnded; }

void waitForRecordingThread()
{
    if (!recordingThread.joinable())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    const bool onUiThread = application && QThread::currentThread() == application->thread();
    while (!recordingThreadEnded) {
        // Keeps RecordingBusyNotice and the windows painted; user input waits until we are done.
        if (onUiThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    recordingThread.join();
}

void FinishRecordingAtExit()
{
    StopRecording();
    waitForRecordingThread();
}

void finishRecordingThread()
{
    if (!recordingThread.joinable())
        return;
    RequestRecordingStop();
    recordingThread.join();
}

void FreeRecordingGlobals()
{
    finishRecordingThread();
    releaseBuffer(RecordingPath);
    releaseBuffer(FrameBuffer);
    releaseBuffer(PreviousSnapshot);
    releaseBuffer(CurrentSnapshot);
}

} // namespace vornakel
