// The sound of a recording as the recording control makes it: streamed to the temporary WAV file,
// finished into the RecordingFile, and a word to the user when there is no sound server.
#include "platform/AudioRecorder.h"
#include "platform/ScriptedResponder.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/WavFile.h"
#include "recording/AudioControl.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingHost.h"
#include "recording/RecordingScreen.h"
#include "recording/format/RecordingDecoder.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <filesystem>
#include <thread>

using namespace vornakel;
using vornakel::testing::XSession;
namespace fs = std::filesystem;

namespace {

// noSoundMessages compares each shown message against this exact text, so a notice worded
// differently in any character would count as not shown.
const QString kNoSoundText = QStringLiteral("没有连接到声音服务器，本次录象将没有声音。");

// A 4 x 2 screen whose first pixel counts the passes: every pass is a frame.
class CountingScreen : public RecordingScreen {
public:
    int width() override { return 4; }
    int height() override { return 2; }
    ScreenPoint cursorPosition() override { return {}; }
    // Each pass sleeps 5 ms, which limits the frame rate. It then writes the incremented pass
    // count into the first pixel byte after the header. The byte wraps at 256, but two consecutive
    // passes still differ, so each snapshot changes the picture.
    bool snapshot(BmpImage& out) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        out = makeBmpImage(4, 2);
        out[kBmpHeaderSize] = std::uint8_t(++passes);
        return true;
    }
    // The recording thread takes snapshots while the test reads this count, so it is static and
    // atomic. It is never reset, so each case measures progress from values it reads itself.
    static inline std::atomic<int> passes{0};
};

// Runs the Qt event loop in 10 ms slices with 5 ms pauses until the wall-clock span is over, so
// work queued to the main thread is handled while the test waits.
void processEventsFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The size of the result tells whether the user was told and how many times.
std::vector<ScriptedResponder::ShownMessage> noSoundMessages()
{
    std::vector<ScriptedResponder::ShownMessage> found;
    for (const auto& message : ScriptedResponder::shownMessages())
        if (message.text == kNoSoundText)
            found.push_back(message);
    return found;
}

} // namespace

TEST(RecordingSound, SoundIsToldOfOnlyWhenMissingAndNeverCostsThePictures)
{
    // One private sound server for the cases that have one.
    XSession session(XSession::Options{.withWindowManager = false, .withSound = true});
    struct Case {
        const char* name;
        bool soundServer;
        bool audioFileBlocked; // a folder where the temporary WAV file goes
        bool told;
        bool sound;
    };
    // With a server there is sound and no notice. Without a server there is a notice and no sound.
    // With a server but a directory at the temporary WAV path, there is neither sound nor a
    // notice, so a failed file is not reported as a missing server.
    const Case cases[] = {
        {"sound server", true, false, false, true},
        {"no sound server", false, false, true, false},
        {"temporary WAV file cannot be written", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TemporaryFolder folder;
        setProgramDirectoryForTesting(folder.string());
        // Without a server, PULSE_SERVER names a socket path inside the fresh temporary folder.
        // Nothing exists at that path, so connecting fails.
        const std::string server = c.soundServer ? session.pulseServer() : "unix:" + folder.string() + "/none";
        ::setenv("PULSE_SERVER", server.c_str(), 1);
        QWidget window;
        AudioRecorder recorder;
        ASSERT_TRUE(recorder.setFormat(1, 8000, 8));
        attachRecordingWindow(&window, &recorder);
        setRecordingScreenFactoryForTesting([] { return std::make_unique<CountingScreen>(); });
        ScriptedResponder::clearShownMessages();
        // The parent must exist so the blocked case can put a directory at the WAV path itself,
        // where the recorder would open a file.
        fs::create_directories(fs::path(temporaryAudioPath()).parent_path());
        if (c.audioFileBlocked)
            fs::create_directory(temporaryAudioPath());

        const std::string path = (fs::path(folder.string()) / "录象文件" / "sound.exe").string();
        // The scripted answer to the next file dialog becomes the recording's path, and the test
        // reads the result back from it.
        ScriptedResponder::answerNextFileDialog(QString::fromStdString(path));
        // The pass count carries over from earlier cases, so this case counts from here.
        const int passesAtStart = CountingScreen::passes;
        StartRecording();
        ASSERT_EQ(RecordingActive, 1);
        // The test tone comes in blocks of two seconds; a loaded machine may be slow to start.
        processEventsFor(std::chrono::milliseconds(c.soundServer ? 2500 : 500));
        // Waits up to 200 x 50 ms = 10 s more for 20 snapshots past the start, so a slow machine
        // still yields more than the 10 frames checked later.
        for (int i = 0; i < 200 && CountingScreen::passes < passesAtStart + 20; ++i)
            processEventsFor(std::chrono::milliseconds(50));
        // If the count grows during the next 200 ms, pictures are still being taken after the
        // notice or the sound failure.
        const int passesBefore = CountingScreen::passes;
        processEventsFor(std::chrono::milliseconds(200));
        // Told once, and the recording goes on.
        EXPECT_EQ(noSoundMessages().size(), c.told ? 1u : 0u);
        EXPECT_EQ(RecordingActive, 1);
        EXPECT_GT(CountingScreen::passes, passesBefore);
        StopRecording();
        waitForRecordingThread();
        // The count is checked again after stopping, the thread has joined and events have run, so
        // a notice repeated at stop would also fail.
        processEventsFor(std::chrono::milliseconds(100));
        const auto told = noSoundMessages();
        ASSERT_EQ(told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(told[0].flags, 48);
            EXPECT_EQ(told[0].title, QStringLiteral("提示"));
        }

        const auto decoded = recording::decodeRecording(readWholeFile(path));
        EXPECT_GT(decoded.frames.size(), 10u);
        if (c.sound) {
            ASSERT_GT(decoded.wav.size(), kWavHeaderSize + 4000);
            // In the canonical WAV header, offset 40 holds the data chunk size. It must equal the
            // bytes that follow the header.
            EXPECT_EQ(readLe32(decoded.wav.data() + 40), decoded.wav.size() - kWavHeaderSize);
        } else {
            EXPECT_LE(decoded.wav.size(), kWavHeaderSize);
        }
        // No case may leave a file at the temporary path. The blocked case removes its own
        // directory afterwards.
        EXPECT_FALSE(fs::is_regular_file(temporaryAudioPath()));
        if (c.audioFileBlocked)
            fs::remove(temporaryAudioPath());

        // Both are cleared before window and recorder go out of scope at the end of the iteration,
        // so nothing keeps pointers to them in the next case.
        setRecordingScreenFactoryForTesting({});
        attachRecordingWindow(nullptr, nullptr);
        ::unsetenv("PULSE_SERVER");
    }
}
