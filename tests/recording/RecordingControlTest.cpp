/*
 * Tests the screen recording flow. StartRecording asks for a file through ScriptedResponder,
 * minimises the attached window, starts the icon blink and launches a thread that reads a
 * RecordingScreen from a test factory and writes frames into an .exe file until StopRecording.
 * ScriptedRecordingScreen changes one pixel per pass and remembers each picture and pointer, so
 * the decoded file can be compared frame by frame. SequenceScreen replays a fixed script with and
 * without reported changed rows. The fixture sets the program folder, aims PULSE_SERVER at a
 * missing socket so the audio stays an empty WAV, and counts busy-notice shows; TearDown stops and
 * joins any recording before restoring defaults.
 */
#include "platform/AudioRecorder.h"
#include "platform/ScriptedResponder.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "recording/AudioControl.h"
#include "recording/RecordingBusyNotice.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingGlobals.h"
#include "recording/RecordingHost.h"
#include "recording/RecordingScreen.h"
#include "recording/format/Compression.h"
#include "recording/format/RecordingDecoder.h"
#include "recording/format/RecordingFileReader.h"
#include "resources/RecordingIcon.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace vornakel;
namespace fs = std::filesystem;

namespace {

// A screen whose picture for pass k is script(k); it remembers what it showed.
struct ScriptedScreen {
    int width = 8;
    int height = 4;
    std::function<void(int pass, BmpImage&)> script;
    // Default pointer for pass k is (k, 2k), so each frame's cursor differs from the last.
    std::function<ScreenPoint(int pass)> pointer = [](int pass) { return ScreenPoint{pass, 2 * pass}; };
    bool snapshotsFail = false;
    // Atomic because a test changes it while the recording thread reads it in snapshot.
    std::atomic<int> passDelayMs = 2; // changed by the test while the recording thread runs

    // Guards shown and pointers: the recording thread appends while the test thread polls and
    // compares.
    std::mutex mutex;
    std::vector<BmpImage> shown;
    std::vector<ScreenPoint> pointers;
};

// Shares ScriptedScreen through shared_ptr, so the script stays alive as long as the thread's
// screen and the test can read what it recorded.
class ScriptedRecordingScreen : public RecordingScreen {
public:
    explicit ScriptedRecordingScreen(std::shared_ptr<ScriptedScreen> screen) : screen_(std::move(screen)) {}
    int width() override { return screen_->width; }
    int height() override { return screen_->height; }
    // Stores the pointer for the current pass, so the next successful snapshot pairs it with its
    // picture; pass_ only advances in a successful snapshot.
    ScreenPoint cursorPosition() override
    {
        pointer_ = screen_->pointer(pass_);
        return pointer_;
    }
    bool snapshot(BmpImage& out) override
    {
        // The delay comes first, so failing snapshots are slowed too.
        std::this_thread::sleep_for(std::chrono::milliseconds(screen_->passDelayMs.load()));
        if (screen_->snapshotsFail)
            return false;
        // Each snapshot starts from a blank image, so script(k) yields picture k alone and
        // consecutive pictures differ in one pixel.
        out = makeBmpImage(std::uint32_t(screen_->width), std::uint32_t(screen_->height));
        screen_->script(pass_++, out);
        std::lock_guard lock(screen_->mutex);
        screen_->shown.push_back(out);
        screen_->pointers.push_back(pointer_);
        return true;
    }

private:
    std::shared_ptr<ScriptedScreen> screen_;
    int pass_ = 0;
    ScreenPoint pointer_;
};

// Pass k sets one pixel (k mod width, row 0) to colour k + 1.
void onePixelPerPass(int pass, BmpImage& picture)
{
    // Three bytes per pixel, with column pass % 8 fixed to the default width of 8; e.g. pass 9
    // writes 10 into all three bytes at kBmpHeaderSize + 3.
    std::uint8_t* pixel = picture.data() + kBmpHeaderSize + std::size_t(pass % 8) * 3;
    pixel[0] = pixel[1] = pixel[2] = std::uint8_t(pass + 1);
}

// Shows Show events of RecordingBusyNotice.
class NoticeWatcher : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts shows of any object named RecordingBusyNotice app-wide; returning false lets the
        // event through unchanged.
        if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("RecordingBusyNotice"))
            ++shows;
        return false;
    }
};

class RecordingControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setProgramDirectoryForTesting(folder.string());
        ::setenv("PULSE_SERVER", ("unix:" + folder.string() + "/no-sound-server").c_str(), 1);
        // The window is attached and shown so that minimising and its icon can be checked.
        attachRecordingWindow(&window, &recorder);
        window.show();
        screen->script = onePixelPerPass;
        // The lambda reads screen when the thread asks for a screen, so tests may replace screen
        // before starting.
        setRecordingScreenFactoryForTesting([this] { return std::make_unique<ScriptedRecordingScreen>(screen); });
        qApp->installEventFilter(&noticeWatcher);
    }
    void TearDown() override
    {
        // Stop and join first, so no thread still touches the screen or the fixture; processEvents
        // then delivers queued UI updates before the test hooks are reset, capacity 0 meaning the
        // real FrameBuffer.
        StopRecording();
        waitForRecordingThread();
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&noticeWatcher);
        setRecordingScreenFactoryForTesting({});
        setFrameBufferCapacityForTesting(0);
        attachRecordingWindow(nullptr, nullptr);
        ::unsetenv("PULSE_SERVER");
    }

    // With an empty name this yields the recordings folder with a trailing separator, which is why
    // a test chops one character.
    std::string recordingPath(const std::string& name) const { return (folder / "录象文件" / name).string(); }

    // Starts through StartRecording with the dialog answered by path.
    void start(const std::string& path)
    {
        // Queued before StartRecording, which shows the save dialog inside its call.
        ScriptedResponder::answerNextFileDialog(QString::fromStdString(path));
        StartRecording();
        ASSERT_EQ(RecordingActive, 1);
    }
    void waitForPasses(std::size_t passes)
    {
        // Polls under the mutex for up to 10 seconds; FAIL reports a thread that stalled.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(screen->mutex);
                if (screen->shown.size() >= passes)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the recording thread made too few passes";
    }
    void stopAndFinish()
    {
        StopRecording();
        waitForRecordingThread();
        // Lets the UI finish its stop work, such as the blink and removing the busy notice.
        QCoreApplication::processEvents();
    }
    static recording::DecodedRecording decode(const std::string& path)
    {
        return recording::decodeRecording(readWholeFile(path));
    }

    void checkOneRecording(const std::string& path)
    {
        start(path);
        EXPECT_TRUE(window.isMinimized());
        EXPECT_TRUE(IconBlinkTimer().isActive());
        EXPECT_EQ(IconBlinkTimer().interval(), 100);
        // Twenty passes give twenty frames with a distinct pixel and pointer each.
        waitForPasses(20);
        stopAndFinish();
        EXPECT_EQ(RecordingActive, 0);

        const auto decoded = decode(path);
        std::lock_guard lock(screen->mutex);
        // Every pass changed a pixel, so every pass is one frame, in order, with its pointer.
        ASSERT_EQ(decoded.frames.size(), screen->shown.size());
        for (std::size_t i = 0; i < decoded.frames.size(); ++i) {
            EXPECT_EQ(decoded.frames[i].picture, screen->shown[i]) << "frame " << i;
            EXPECT_EQ(decoded.frames[i].header.cursor.x, screen->pointers[i].x);
            EXPECT_EQ(decoded.frames[i].header.cursor.y, screen->pointers[i].y);
            if (i > 0) {
                // Elapsed time must not decrease; equal values are allowed for fast passes.
                EXPECT_GE(decoded.frames[i].header.elapsedMs, decoded.frames[i - 1].header.elapsedMs);
            }
        }
        EXPECT_EQ(decoded.trailer.lastElapsedMs, decoded.frames.back().header.elapsedMs);
        // The trailer's header bytes must match the start of the last shown picture.
        EXPECT_TRUE(std::equal(decoded.trailer.header.begin(), decoded.trailer.header.end(), screen->shown.back().begin()));
        // Without a sound server the audio is a WAV without samples.
        ASSERT_EQ(decoded.wav.size(), 44u);
        EXPECT_EQ(std::string(decoded.wav.begin(), decoded.wav.begin() + 4), "RIFF");

        EXPECT_FALSE(fileExists(temporaryAudioPath()));
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The saved recording carries the owner's execute bit.
        EXPECT_NE(status.st_mode & S_IXUSR, 0u);
        // The busy notice was shown once and is gone after the stop.
        EXPECT_EQ(noticeWatcher.shows, 1);
        EXPECT_EQ(recordingBusyNotice(), nullptr);
    }

    testkit::TemporaryFolder folder;
    QWidget window;
    AudioRecorder recorder;
    // Replaced by tests that need a fresh record or other dimensions.
    std::shared_ptr<ScriptedScreen> screen = std::make_shared<ScriptedScreen>();
    NoticeWatcher noticeWatcher;
};

} // namespace

TEST_F(RecordingControlTest, CancelledDialogStartsNothingButTheFolder)
{
    ScriptedResponder::answerNextFileDialog(std::nullopt);
    const auto before = ScriptedResponder::shownFileDialogs().size();
    StartRecording();
    const auto dialogs = ScriptedResponder::shownFileDialogs();
    ASSERT_EQ(dialogs.size(), before + 1);
    EXPECT_EQ(dialogs.back().title, QStringLiteral("请输入文件名"));
    EXPECT_EQ(dialogs.back().defaultName, QStringLiteral("未命名"));
    EXPECT_EQ(dialogs.back().filter, QStringLiteral("录像文件(*.exe)|*.exe"));
    // The dialog opens in the recordings folder, given without a trailing separator.
    EXPECT_EQ(dialogs.back().initialFolder, QString::fromStdString(recordingPath("")).chopped(1));
    EXPECT_TRUE(directoryExists(recordingPath("")));
    EXPECT_EQ(RecordingActive, 0);
    EXPECT_FALSE(IconBlinkTimer().isActive());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(recordingThreadAlive());
    // The folder is created even though no file is written into it.
    EXPECT_TRUE(fs::is_empty(recordingPath("")));
}

TEST_F(RecordingControlTest, AFileThatCannotBeCreatedIsReportedAndNothingStarts)
{
    // A directory with an .exe name, so the chosen path exists but cannot be opened as a file.
    fs::create_directories(recordingPath("a folder.exe"));
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {recordingPath("missing/x.exe"), "文件夹或文件不存在"},
        {recordingPath("a folder.exe"), "这是一个文件夹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedResponder::clearShownMessages();
        ScriptedResponder::answerNextFileDialog(QString::fromStdString(c.path));
        StartRecording();
        const auto messages = ScriptedResponder::shownMessages();
        ASSERT_EQ(messages.size(), 1u);
        // The message names both the path and the reason.
        EXPECT_TRUE(messages[0].text.contains(QString::fromStdString(c.path))) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QString::fromStdString(c.reason))) << messages[0].text.toStdString();
        EXPECT_EQ(RecordingActive, 0);
        EXPECT_FALSE(recordingThreadAlive());
        EXPECT_FALSE(window.isMinimized());
    }
    // A failed start must not create the missing parent folder.
    EXPECT_FALSE(fs::exists(recordingPath("missing")));
}

// Capacity 0 uses the real FrameBuffer; 64 bytes forces a flush every few frames while capture
// goes on.
TEST_F(RecordingControlTest, RecordingWritesAPlayableExecutableFileOfWhatTheScreenShowed)
{
    // The real FrameBuffer, and one so small that a chunk is flushed every few frames while the
    // thread goes on capturing.
    for (std::size_t capacity : {std::size_t(0), std::size_t(64)}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        screen = std::make_shared<ScriptedScreen>();
        screen->script = onePixelPerPass;
        // Reset per round because checkOneRecording compares against screen->shown and expects
        // exactly one notice show.
        noticeWatcher.shows = 0;
        setFrameBufferCapacityForTesting(capacity);
        checkOneRecording(recordingPath("one" + std::to_string(capacity) + ".exe"));
    }
}

TEST_F(RecordingControlTest, ACalmRecordingReachesItsFileWithinSecondsNotOnlyAtItsStop)
{
    // Three frames, then a still screen and pointer: FrameBuffer is nowhere near full.
    screen->script = [](int pass, BmpImage& picture) { onePixelPerPass(std::min(pass, 2), picture); };
    screen->pointer = [](int) { return ScreenPoint{3, 1}; };
    const std::string path = recordingPath("calm.exe");
    start(path);
    waitForPasses(3);
    // The chunk that holds them stands whole in the file before the stop.
    const std::size_t firstChunk = recording::kPlayerImageSize + recording::kDataMarker.size();
    std::size_t chunkSize = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (chunkSize == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::vector<std::uint8_t> bytes = readWholeFile(path);
        if (bytes.size() > firstChunk)
            chunkSize = recording::compressedBlockSize(std::span(bytes).subspan(firstChunk));
    }
    // The thread is still recording, so the chunk reached the file by time and not at the stop.
    EXPECT_TRUE(recordingThreadAlive());
    ASSERT_GT(chunkSize, 0u) << "no chunk written while the recording ran";
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    ASSERT_GE(bytes.size(), firstChunk + chunkSize + 7);
    // The seven bytes "(0^_^0)" must follow the first chunk directly.
    EXPECT_EQ(std::string(bytes.begin() + std::ptrdiff_t(firstChunk + chunkSize),
                          bytes.begin() + std::ptrdiff_t(firstChunk + chunkSize + 7)),
              "(0^_^0)");
    stopAndFinish();
    const auto decoded = decode(path);
    ASSERT_EQ(decoded.frames.size(), 3u);
    std::lock_guard lock(screen->mutex);
    EXPECT_EQ(decoded.frames.back().picture, screen->shown[2]);
}

namespace {

// A screen that plays a fixed sequence of pictures and pointer positions, one step per look at the
// pointer (one pass of the frame loop), and asks the recording to stop at its last step. With
// `tellsDrawing` it reports the rows that changed since it was last asked, as DAMAGE does, and
// grabs bands; without, it leaves the loop to whole snapshots.
class SequenceScreen : public RecordingScreen {
public:
    // An 8x6 screen played for 90 steps.
    static constexpr int kWidth = 8, kHeight = 6, kSteps = 90;

    explicit SequenceScreen(bool tellsDrawing) : tellsDrawing_(tellsDrawing) {}

    // Step t shows picture t / 3 with the pointer at t / 4: passes with a new picture, with a moved
    // pointer, with both and with neither.
    static BmpImage picture(int step)
    {
        BmpImage result = makeBmpImage(kWidth, kHeight);
        // States accumulate, and a later state overwrites earlier bytes at the same place. State 3
        // writes 21 into column 3 of BMP rows 3 and, since 3 % 4 == 3, row 5 - 4 % 6 = 1.
        for (int state = 1; state <= step / 3; ++state) {
            // Changes that fall on one row, on two rows far apart, and on the first and last row.
            const int rows[] = {state % kHeight, state % 4 == 3 ? kHeight - 1 - (state + 1) % kHeight : -1};
            for (int row : rows)
                if (row >= 0)
                    result[kBmpHeaderSize + std::size_t(row) * bmpRowStride(kWidth) + std::size_t(state % kWidth) * 3] =
                        std::uint8_t(state * 7);
        }
        return result;
    }

    int width() override { return kWidth; }
    int height() override { return kHeight; }
    ScreenPoint cursorPosition() override
    {
        // One step per pass, clamped at step 89, where the stop is requested. A picture changes
        // every 3 steps and the pointer every 4: step 3 changes the picture only, step 4 the
        // pointer only, step 12 both and step 5 neither.
        step_ = std::min(step_ + 1, kSteps - 1);
        if (step_ == kSteps - 1)
            RequestRecordingStop();
        return {step_ / 4, 1};
    }
    bool snapshot(BmpImage& out) override
    {
        // A whole picture for the current step, used by the path without reported drawing.
        out = picture(step_);
        return true;
    }
    std::optional<RowBand> changedRows() override
    {
        // Without reported drawing the loop gets no band and falls back to whole snapshots.
        if (!tellsDrawing_)
            return std::nullopt;
        const BmpImage now = picture(step_);
        // Starts inverted, so the first changed row sets top and every later one moves bottom;
        // bottom is exclusive.
        RowBand band{kHeight, 0};
        for (int y = 0; y < kHeight; ++y) {
            // Screen row y is BMP row kHeight - 1 - y.
            const std::size_t offset = kBmpHeaderSize + std::size_t(kHeight - 1 - y) * bmpRowStride(kWidth);
            // Compares kWidth * 3 pixel bytes against the last picture reported, skipping row
            // padding.
            if (!std::equal(now.begin() + offset, now.begin() + offset + kWidth * 3, told_.begin() + offset)) {
                band.top = std::min(band.top, y);
                band.bottom = y + 1;
            }
        }
        // told_ starts blank, so the first look reports every row that differs from a blank
        // picture.
        told_ = now;
        ++looks_;
        // An unchanged picture answers with a default RowBand.
        return band.empty() ? RowBand{} : band;
    }
    bool grabRows(RowBand band, BmpImage& target) override
    {
        const BmpImage now = picture(step_);
        const std::size_t stride = bmpRowStride(kWidth);
        // Screen rows top to bottom are BMP rows kHeight-bottom to kHeight-top-1, which are
        // contiguous, so one copy serves. For example, band {1, 3} copies 2 strides from BMP row
        // 3.
        const std::size_t offset = kBmpHeaderSize + stride * std::size_t(kHeight - band.bottom);
        std::copy_n(now.begin() + offset, stride * std::size_t(band.bottom - band.top), target.begin() + offset);
        ++bandGrabs_;
        return true;
    }
    // Counts passes that waited instead of capturing.
    void waitForChange(std::chrono::milliseconds) override { ++idlePasses_; }

    // Static so the test can read the counts after the thread's screen is gone; reset before each
    // run.
    static inline std::atomic<int> idlePasses_{0};
    static inline std::atomic<int> bandGrabs_{0};

private:
    bool tellsDrawing_;
    // -1, so the first pass sees step 0.
    int step_ = -1;
    int looks_ = 0;
    BmpImage told_ = makeBmpImage(kWidth, kHeight);
};

} // namespace

TEST_F(RecordingControlTest, ReportedDrawingStoresTheSameFramesAsWholeSnapshotsEveryPass)
{
    // LaunchRecordingThread bypasses StartRecording, which creates the folder, so the test creates
    // it here.
    fs::create_directories(recordingPath(""));
    std::vector<recording::DecodedRecording> recordings;
    for (bool tellsDrawing : {false, true}) {
        setRecordingScreenFactoryForTesting(
            [tellsDrawing] { return std::make_unique<SequenceScreen>(tellsDrawing); });
        SequenceScreen::idlePasses_ = 0;
        SequenceScreen::bandGrabs_ = 0;
        const std::string path = recordingPath(tellsDrawing ? "banded.exe" : "whole.exe");
        LaunchRecordingThread(path);
        waitForRecordingThread();
        recordings.push_back(decode(path));
        if (tellsDrawing) {
            // Passes with nothing to store took no snapshot, and the others grabbed bands.
            EXPECT_GT(SequenceScreen::idlePasses_, 10);
            EXPECT_GT(SequenceScreen::bandGrabs_, 10);
        }
    }
    const auto& whole = recordings[0].frames;
    const auto& banded = recordings[1].frames;
    ASSERT_GT(whole.size(), 30u);
    ASSERT_EQ(banded.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(banded[i].picture, whole[i].picture);
        EXPECT_EQ(banded[i].header.cursor, whole[i].header.cursor);
        // Same frame count, pictures, cursors and row patch counts, so both capture paths store
        // identical recordings.
        EXPECT_EQ(banded[i].header.rowPatchCount, whole[i].header.rowPatchCount);
    }
    // The last frame shows step 89, the step at which the stop was requested.
    EXPECT_EQ(whole.back().picture, SequenceScreen::picture(SequenceScreen::kSteps - 1));
    EXPECT_EQ(recordings[1].trailer.header, recordings[0].trailer.header);
}

TEST_F(RecordingControlTest, StopBeforeTheFirstSnapshotWritesTheScreenSizedTrailer)
{
    screen->width = 33;
    screen->height = 7;
    // No snapshot succeeds, so the file gets a trailer but no frames.
    screen->snapshotsFail = true;
    const std::string path = recordingPath("empty.exe");
    start(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stopAndFinish();
    const auto decoded = decode(path);
    EXPECT_TRUE(decoded.frames.empty());
    EXPECT_EQ(decoded.trailer.lastElapsedMs, 0);
    EXPECT_EQ(decoded.trailer.header[0], 'B');
    // The BMP header's width and height fields, at offsets 18 and 22, carry the screen's 33 and 7.
    EXPECT_EQ(readLe16(decoded.trailer.header.data() + 18), 33);
    EXPECT_EQ(readLe16(decoded.trailer.header.data() + 22), 7);
}

TEST_F(RecordingControlTest, ContentBeyondTheFormatEndsTheRecordingWithAWholeFile)
{
    struct Case {
        const char* name;
        int width;
        int height;
        std::size_t capacity;
        std::size_t framesKept;
    };
    // Pass 0 changes one pixel; later passes change every byte of the picture.
    const Case cases[] = {
        {"frame larger than FrameBuffer", 8, 4, 100, 1},
        {"screen wider than the 16-bit fields", 10923, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = std::make_shared<ScriptedScreen>();
        screen->width = c.width;
        screen->height = c.height;
        screen->script = [](int pass, BmpImage& picture) {
            if (pass == 0)
                picture[kBmpHeaderSize] = 1;
            else
                std::fill(picture.begin() + kBmpHeaderSize, picture.end(), std::uint8_t(pass));
        };
        setFrameBufferCapacityForTesting(c.capacity);
        const std::string path = recordingPath(std::string(c.name) + ".exe");
        start(path);
        // The thread ends by itself and the UI stops the blink.
        ASSERT_TRUE([&] {
            // Up to 30 seconds of pumping events, so the UI can notice the thread's own end and
            // clear RecordingActive.
            for (int i = 0; i < 3000 && (recordingThreadAlive() || RecordingActive); ++i) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return !recordingThreadAlive() && RecordingActive == 0;
        }());
        EXPECT_FALSE(IconBlinkTimer().isActive());
        waitForRecordingThread();
        const std::vector<std::uint8_t> file = readWholeFile(path);
        const auto layout = recording::readRecordingLayout(file);
        // Even a recording that ends itself keeps the screen size in its trailer.
        EXPECT_EQ(readLe16(layout.trailer.header.data() + 18), c.width);
        EXPECT_EQ(readLe16(layout.trailer.header.data() + 22), c.height);
        // For the too-wide case no chunk is written, and framesKept is never read.
        if (!recording::pictureFitsFrameRecords(std::uint32_t(c.width), std::uint32_t(c.height))) {
            // Pictures that no frame can describe: the decoder says so instead of building one.
            EXPECT_TRUE(layout.chunks.empty());
            EXPECT_THROW(recording::decodeRecording(file), recording::RecordingFormatError);
            continue;
        }
        const auto decoded = recording::decodeRecording(file);
        ASSERT_EQ(decoded.frames.size(), c.framesKept);
        if (c.framesKept) {
            EXPECT_EQ(decoded.frames.back().picture, screen->shown.front());
        }
    }
}

TEST_F(RecordingControlTest, NewRecordingWaitsForThePreviousOneToFinish)
{
    // Slow passes: the first recording is still in a pass when the second one starts.
    screen->passDelayMs = 150;
    const std::string first = recordingPath("first.exe");
    start(first);
    waitForPasses(2);
    StopRecording();
    // The stop only asks; the thread finishes its current pass first.
    ASSERT_TRUE(recordingThreadAlive());
    const auto firstShown = [&] {
        std::lock_guard lock(screen->mutex);
        return screen->shown.size();
    };
    // Atomic, so it can be changed while the first thread is still running.
    screen->passDelayMs = 2;
    const std::string second = recordingPath("second.exe");
    start(second);
    // Read right after start returns; the first file must hold exactly these passes, which shows
    // start waited for the first thread.
    const std::size_t firstPasses = firstShown();
    waitForPasses(firstPasses + 5);
    stopAndFinish();

    // Both files are whole and hold their own frames: the first ends with the pass it was in.
    const auto a = decode(first);
    const auto b = decode(second);
    std::lock_guard lock(screen->mutex);
    ASSERT_EQ(a.frames.size(), firstPasses);
    EXPECT_EQ(a.frames.back().picture, screen->shown[firstPasses - 1]);
    ASSERT_FALSE(b.frames.empty());
    EXPECT_EQ(b.frames.back().picture, screen->shown.back());
}

TEST_F(RecordingControlTest, IconBlinksWhileRecordingAndEndsEmpty)
{
    const std::vector<std::uint8_t> icon(RecordingIcon.begin(), RecordingIcon.end());
    const std::vector<std::uint8_t> none;
    start(recordingPath("blink.exe"));
    // Stopping the timer leaves only the manual ticks below to toggle the icon.
    IconBlinkTimer().stop(); // the ticks below are the test's own
    // Each tick alternates between the RecordingIcon bytes and no icon, starting with the icon.
    OnIconBlinkTimer();
    EXPECT_EQ(recordingWindowIconBytes(), icon);
    EXPECT_FALSE(window.windowIcon().isNull());
    OnIconBlinkTimer();
    EXPECT_EQ(recordingWindowIconBytes(), none);
    OnIconBlinkTimer();
    EXPECT_EQ(recordingWindowIconBytes(), icon);
    stopAndFinish();
    // Ending a recording leaves the window with no icon.
    EXPECT_EQ(recordingWindowIconBytes(), none);

    // A stop with no recording running changes nothing, not even the icon.
    OnIconBlinkTimer();
    StopRecording();
    // The icon set by the tick before survives a stop with nothing running.
    EXPECT_EQ(recordingWindowIconBytes(), icon);
    OnIconBlinkTimer();
}

TEST(RecordingIcon, IsA16By16IconThatQtReads)
{
    // The ICO resource is 318 bytes; it must decode to 16x16 with a transparent corner and a red
    // pixel at 8,10.
    ASSERT_EQ(RecordingIcon.size(), 318u);
    QImage image;
    ASSERT_TRUE(image.loadFromData(RecordingIcon.data(), int(RecordingIcon.size()), "ICO"));
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);            // transparent corner
    EXPECT_GT(qRed(image.pixel(8, 10)), 200);            // red dot
    EXPECT_LT(qGreen(image.pixel(8, 10)), 60);
}
