// Recordings that end otherwise than by F5 (a signal, a change of the screen's size), recordings
// that cannot start, and MainWindow after a recording. Every case ends with a finished file that
// the decoder and the player take, or with a message.
#include "ProgramSession.h"
#include "ProgramWindows.h"
#include "WidgetProbe.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"
#include "platform/core/WavFile.h"
#include "recording/format/RecordingDecoder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::testing;
namespace fs = std::filesystem;

namespace {

// Title of the program's save dialog: chooseFileInDialog waits for a window with this title, types
// the name into it and waits for it to close.
constexpr const char* kSaveDialog = "请输入文件名";
// Message boxes of the program carry its name as their title, or "错误" when a recording's end
// went wrong.
constexpr const char* kMessageBox = "Vornakel";
constexpr const char* kRecordingEndMessage = "错误";

// Each test owns one XSession with sound; window holds MainWindow's id once startProgram has found
// it, and 0 before. Tests start the program themselves, so that they can pass an environment or
// start it through a wrapper.
struct RecordingEnds : ::testing::Test {
    XSession session{withProgram({.withSound = true})};
    unsigned long window = 0;

    // Runs before any start, so every program in the test reads a config.ini whose notice host is
    // port 9 on the local machine, as saveScreenshotsAutomatically also sets it.
    void SetUp() override { writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9"); }

    // The ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void startProgram(const std::vector<std::string>& environment = {})
    {
        session.startProgram(environment);
        window = session.waitForWindow("VornakelV1.2");
        ASSERT_NE(window, 0u) << "MainWindow did not appear";
    }

    std::string recordingsFolder() const { return session.programPath("录象文件"); }

    // Starts a recording into path through the toolbar and the save dialog. The dialog opens in
    // the recordings folder, where the name alone will do (xdotool types no Chinese).
    void startRecording(const std::string& path)
    {
        ASSERT_TRUE(clickStartRecording(session, window));
        const fs::path chosen(path);
        // Example: for recordingsFolder() + "/x-gone.exe" the parent matches and only "x-gone.exe"
        // is typed; session.directory() + "/missing/folder/refused.exe" is typed whole. The paths
        // are compared as given, so the folder spelled any other way makes the full path be typed.
        const std::string typed = chosen.parent_path() == recordingsFolder() ? chosen.filename().string() : path;
        ASSERT_TRUE(chooseFileInDialog(session, kSaveDialog, typed)) << "the save dialog did not take " << typed;
    }

    // Starts a recording and gives it a few changes to store.
    void record(const std::string& path)
    {
        startRecording(path);
        // The file shows once the dialog is answered, before the changes below are stored;
        // waitUntil uses its default timeout here.
        ASSERT_TRUE(XSession::waitUntil([&] { return fileExists(path); })) << "no recording file";
        // Each turn changes the whole background and then moves the pointer twice, so the
        // recording gets both large and small changes.
        for (const char* colour : {"#204060", "#a03020"}) {
            session.run(std::string("xsetroot -solid '") + colour + "'");
            session.xdotool("mousemove 300 300 sleep 0.3 mousemove 600 400 sleep 0.3");
        }
        XSession::sleepMs(1500); // the test tone arrives in blocks of up to two seconds
    }

    // True only when the decoder takes the whole file; any exception, a format error or a file
    // that cannot be read, counts as not finished. Tests use it both to wait for a recording's end
    // and to check that one is still open.
    static bool finished(const std::string& path)
    {
        try {
            recording::decodeRecording(readWholeFile(path));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Returns xprop's line with its newline, such as "window state: Iconic\n" for a minimised
    // window, or empty text when xprop prints none; callers compare it whole, newline included.
    std::string wmState(unsigned long id) const
    {
        return session.run("xprop -id " + std::to_string(id) + " WM_STATE | grep -o 'window state: .*'").output;
    }

    // The decoder reads the whole file and the player opens it as a recording.
    void expectFinishedAndPlayable(const std::string& path)
    {
        recording::DecodedRecording decoded;
        // Declared outside the macro, which puts the assignment in a scope of its own, so that the
        // checks below can read it.
        ASSERT_NO_THROW(decoded = recording::decodeRecording(readWholeFile(path))) << path;
        EXPECT_FALSE(decoded.frames.empty());
        // A plain WAV header takes 44 bytes, so anything longer carries samples.
        EXPECT_GT(decoded.wav.size(), 44u) << "no sound";

        session.startProgramFile(path);
        // The player's window takes the recording's file name as its title.
        const unsigned long player = session.waitForWindow(fs::path(path).filename().string());
        EXPECT_NE(player, 0u) << "the player did not open the recording";
        ::kill(session.programPid(), SIGTERM);
        session.waitProgramExit(std::chrono::seconds(10));
        // Read once the player has been ended, so the log holds all of its run; "cannot play"
        // anywhere in it fails the check even when the window did show.
        std::ifstream log(session.programLogFile());
        const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
        EXPECT_EQ(text.find("cannot play"), std::string::npos) << text;
    }
};

} // namespace

TEST_F(RecordingEnds, ExitSignalsFinishTheRecordingAndEndTheProgram)
{
    struct Case {
        int signal;
        bool recording;
    };
    // Three signals during a recording, and SIGTERM with none running, which must still end the
    // program with exit code 0.
    const Case cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGINT, true}, {SIGTERM, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.recording ? " while recording" : " with no recording"));
        // Each case starts a fresh program in the same session; the previous case's program has
        // already ended through its signal.
        ASSERT_NO_FATAL_FAILURE(startProgram());
        // The signal's number goes into the name, so each recording case writes a file of its own.
        const std::string file = recordingsFolder() + "/signal" + std::to_string(c.signal) + ".exe";
        if (c.recording) {
            ASSERT_NO_FATAL_FAILURE(record(file));
        }
        ASSERT_EQ(::kill(session.programPid(), c.signal), 0);
        const auto code = session.waitProgramExit(std::chrono::seconds(30));
        ASSERT_TRUE(code.has_value()) << "the program did not end";
        EXPECT_EQ(*code, 0);
        if (c.recording)
            expectFinishedAndPlayable(file);
    }
}

// A logout or a crash of the X server 6 s into a recording, alone or with the sound server.
struct RecordingOutlivingItsXServer : RecordingEnds, ::testing::WithParamInterface<bool> {};

// At least 6 s of changes, the background flipping every 250 ms, are stored before the X server
// goes; the program must then finish the file and exit rather than die of a signal.
TEST_P(RecordingOutlivingItsXServer, IsFinishedAndTheProgramEndsWithoutACrash)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::string file = recordingsFolder() + "/x-gone.exe";
    ASSERT_NO_FATAL_FAILURE(startRecording(file));
    ASSERT_TRUE(XSession::waitUntil([&] { return fileExists(file); })) << "no recording file";
    const auto started = std::chrono::steady_clock::now();
    for (int step = 0; std::chrono::steady_clock::now() - started < std::chrono::seconds(6); ++step) {
        session.run(std::string("xsetroot -solid '") + (step % 2 ? "#204060" : "#a03020") + "'");
        XSession::sleepMs(250);
    }
    // With the parameter true the sound server is ended first, just before the X server.
    if (GetParam())
        session.endSound();
    session.endX();
    // The raw wait status, so that WIFSIGNALED can tell an end by signal from an exit.
    const auto status = session.waitProgramStatus(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
    recording::DecodedRecording decoded;
    ASSERT_NO_THROW(decoded = recording::decodeRecording(readWholeFile(file))) << "the file was not finished";
    ASSERT_FALSE(decoded.frames.empty());
    // At least 4000 ms of the roughly 6 s recorded must be kept.
    EXPECT_GE(decoded.frames.back().header.elapsedMs, 4000);
    EXPECT_GT(decoded.wav.size(), 44u) << "no sound";
}

// Names the two instances after their parameter instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Servers, RecordingOutlivingItsXServer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SoundAndXServerEndTogether" : "XServerEnds"; });

TEST_F(RecordingEnds, AFolderThatCannotTakeTheFileIsReportedAndNothingStarts)
{
    // Mode 0555 lets everyone read and enter the folder but not write into it.
    const std::string readOnly = session.directory() + "/read-only";
    fs::create_directories(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    // Root writes into any folder: the program runs without that privilege.
    std::vector<std::string> environment;
    // As root, a script execs the program under setpriv with dac_override and dac_read_search
    // dropped from its bounding set; startProgramFile runs the script, so MainWindow is looked up
    // here by title.
    if (::geteuid() == 0) {
        const std::string wrapper = session.directory() + "/unprivileged";
        std::ofstream(wrapper) << "#!/bin/sh\nexec setpriv --bounding-set -dac_override,-dac_read_search "
                               << shellQuote(session.programPath("vornakel")) << "\n";
        ::chmod(wrapper.c_str(), 0755);
        session.startProgramFile(wrapper);
        window = session.waitForWindow("VornakelV1.2");
        ASSERT_NE(window, 0u);
    } else {
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }
    // One folder without write permission and one that does not exist; both must give a message
    // and no file.
    const std::string paths[] = {readOnly + "/refused.exe", session.directory() + "/missing/folder/refused.exe"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_NO_FATAL_FAILURE(startRecording(path));
        const unsigned long message = session.waitForWindow(kMessageBox, std::chrono::seconds(10));
        ASSERT_NE(message, 0u) << "no message";
        // A recording that starts minimises MainWindow; one that failed to start must leave it in
        // Normal state.
        EXPECT_EQ(wmState(window), "window state: Normal\n") << "MainWindow was minimised";
        // The message box gets the focus first, so Return reaches it and closes it.
        session.xdotool("windowactivate --sync " + std::to_string(message) + " key Return");
        EXPECT_TRUE(session.waitForNoWindow(kMessageBox));
        EXPECT_FALSE(fileExists(path));
        EXPECT_TRUE(waitUntilActive(session, window));
    }
    // Nothing runs: the window's activation stops nothing and the program ends at once.
    session.run("wmctrl -i -c " + std::to_string(window));
    EXPECT_TRUE(session.waitProgramExit(std::chrono::seconds(10)).has_value());
}

TEST_F(RecordingEnds, AScreenSizeChangeEndsTheRecordingWithAFinishedFileAndAMessage)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::string file = recordingsFolder() + "/resized.exe";
    ASSERT_NO_FATAL_FAILURE(record(file));
    // Shrinks the screen from 1920x1080 to 1280x720 while the recording runs.
    session.run("xrandr --fb 1280x720 2>/dev/null");
    const unsigned long message = session.waitForWindow(kRecordingEndMessage, std::chrono::seconds(30));
    ASSERT_NE(message, 0u) << "no message";
    // The file may still be written after the message shows, so its end is waited for.
    ASSERT_TRUE(XSession::waitUntil([&] { return finished(file); })) << "the file was not finished";
    session.xdotool("windowactivate --sync " + std::to_string(message) + " key Return");
    EXPECT_TRUE(session.waitForNoWindow(kRecordingEndMessage));
    session.run("wmctrl -i -c " + std::to_string(window));
    ASSERT_TRUE(session.waitProgramExit(std::chrono::seconds(20)).has_value());
    expectFinishedAndPlayable(file);
    const auto decoded = recording::decodeRecording(readWholeFile(file));
    // The little-endian 16-bit values at offsets 18 and 22 of the trailer's header still read 1920
    // and 1080: the file keeps the size the recording started with.
    EXPECT_EQ(readLe16(decoded.trailer.header.data() + 18), 1920);
    EXPECT_EQ(readLe16(decoded.trailer.header.data() + 22), 1080);
}

TEST_F(RecordingEnds, F10AfterARecordingLeavesMainWindowOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const auto captureAndCheck = [&](const char* when) {
        SCOPED_TRACE(when);
        session.xdotool("windowactivate --sync " + std::to_string(window));
        ASSERT_TRUE(waitUntilActive(session, window));
        // F10 is typed into MainWindow, which the two lines above make active.
        session.xdotool("key F10");
        // The capture hides the window and shows it again; minimised, it stays so.
        XSession::sleepMs(1000);
        // Waits up to 10 s; the check below then reports a window that stayed minimised.
        XSession::waitUntil([&] { return wmState(window) == "window state: Normal\n"; }, std::chrono::seconds(10));
        EXPECT_EQ(wmState(window), "window state: Normal\n");
    };
    captureAndCheck("before any recording");
    const std::string file = recordingsFolder() + "/f10.exe";
    ASSERT_NO_FATAL_FAILURE(record(file));
    // While recording, MainWindow stays minimised.
    EXPECT_EQ(wmState(window), "window state: Iconic\n");
    // F5 stops the recording; the file then decodes whole.
    session.xdotool("key F5");
    ASSERT_TRUE(XSession::waitUntil([&] { return finished(file); })) << "the file was not finished";
    captureAndCheck("after a recording");
    captureAndCheck("again");
}

TEST_F(RecordingEnds, ARecordingKilledBeforeItsStopIsFinishedAtTheNextStart)
{
    // A fixed background, so that only the pointer changes during the recording.
    session.run("xsetroot -solid '#204060'");
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::string file = recordingsFolder() + "/killed.exe";
    ASSERT_NO_FATAL_FAILURE(startRecording(file));
    ASSERT_TRUE(XSession::waitUntil([&] { return fileExists(file); })) << "no recording file";
    // A calm screen: the pointer moves once a second, nothing else changes.
    const auto started = std::chrono::steady_clock::now();
    for (int step = 0; std::chrono::steady_clock::now() - started < std::chrono::seconds(12); ++step) {
        session.xdotool("mousemove " + std::to_string(400 + 20 * step) + " 500");
        XSession::sleepMs(500);
    }
    // SIGKILL gives the program no chance to finish the file, so it must still be unfinished
    // before the next start.
    ASSERT_EQ(::kill(session.programPid(), SIGKILL), 0);
    ASSERT_TRUE(session.waitProgramExit(std::chrono::seconds(10)).has_value());
    ASSERT_FALSE(finished(file)) << "the file was whole before the next start";

    const std::string probe = session.directory() + "/shown-texts";
    // The probe environment makes the program write the texts it shows into probe, where
    // shownTexts and allShown read them.
    ASSERT_NO_FATAL_FAILURE(startProgram(probeEnvironment(session, probe)));
    // The first shown label that carries both the recovery text and the file's path, or empty text
    // while none has shown.
    const auto said = [&] {
        for (const std::string& label : shownTexts(probe, "label"))
            if (label.find("录象文件已恢复") != std::string::npos && label.find(file) != std::string::npos)
                return label;
        return std::string();
    };
    ASSERT_TRUE(XSession::waitUntil([&] { return !said().empty(); }, std::chrono::seconds(30))) << allShown(probe);
    recording::DecodedRecording decoded;
    ASSERT_NO_THROW(decoded = recording::decodeRecording(readWholeFile(file)));
    ASSERT_FALSE(decoded.frames.empty());
    // At least 6000 ms of the 12 s calm are kept, and the trailer's last time matches the last
    // frame's.
    EXPECT_GE(decoded.trailer.lastElapsedMs, 6000);
    EXPECT_EQ(decoded.frames.back().header.elapsedMs, decoded.trailer.lastElapsedMs);
    const std::optional<WavSound> sound = parseWav(decoded.wav);
    ASSERT_TRUE(sound.has_value()) << "no sound";
    EXPECT_GE(sound->durationMs(), 4000);
    // How long it plays, as the message says it.
    const double seconds = double(std::max<std::int64_t>(decoded.trailer.lastElapsedMs, sound->durationMs())) / 1000;
    char shown[32];
    std::snprintf(shown, sizeof shown, "共 %.1f 秒", seconds);
    EXPECT_NE(said().find(shown), std::string::npos) << said();

    // Once is enough: a further start says nothing more.
    const unsigned long message = session.waitForWindow(kMessageBox, std::chrono::seconds(10));
    ASSERT_NE(message, 0u);
    session.xdotool("windowactivate --sync " + std::to_string(message) + " key Return");
    ASSERT_TRUE(session.waitForNoWindow(kMessageBox));
    session.run("wmctrl -i -c " + std::to_string(window));
    ASSERT_TRUE(session.waitProgramExit(std::chrono::seconds(20)).has_value());
    ASSERT_NO_FATAL_FAILURE(startProgram(probeEnvironment(session, probe)));
    // Gives the third start 2 s to show a message; then one more second of waiting must find none.
    XSession::sleepMs(2000);
    EXPECT_EQ(session.waitForWindow(kMessageBox, std::chrono::seconds(1)), 0u) << allShown(probe);
    expectFinishedAndPlayable(file);
}

TEST_F(RecordingEnds, AnotherInstanceLeavesARunningRecordingAlone)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::string file = recordingsFolder() + "/running.exe";
    ASSERT_NO_FATAL_FAILURE(record(file));
    XSession::sleepMs(5500); // a chunk is in the file
    const std::vector<std::uint8_t> before = readWholeFile(file);

    // A second instance starts and ends while the first records.
    const std::string probe = session.directory() + "/second-texts";
    std::string environment;
    // Each variable is shell-quoted and set through env; the second instance runs in the
    // background with its pid in second.pid.
    for (const std::string& variable : probeEnvironment(session, probe))
        environment += shellQuote(variable) + " ";
    session.run("env " + environment + shellQuote(session.programPath("vornakel")) +
                " >second.log 2>&1 & echo $! > second.pid");
    ASSERT_TRUE(XSession::waitUntil([&] { return shows(probe, "window", "VornakelV1.2"); })) << allShown(probe);
    XSession::sleepMs(2000);
    // The second instance must not report a recovery of the file the first one is still writing.
    EXPECT_EQ(allShown(probe).find("已恢复"), std::string::npos) << allShown(probe);
    session.run("kill $(cat second.pid)");
    const std::vector<std::uint8_t> during = readWholeFile(file);
    // The file stays unfinished and its earlier bytes unchanged: the second instance did not write
    // into it.
    EXPECT_FALSE(finished(file)) << "the running recording was finished by the second instance";
    ASSERT_GE(during.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), during.begin())) << "the second instance changed the file";

    // The first goes on to its own stop.
    session.xdotool("mousemove 700 700");
    XSession::sleepMs(500);
    session.xdotool("key F5");
    ASSERT_TRUE(XSession::waitUntil([&] { return finished(file); }, std::chrono::seconds(30)));
    session.run("wmctrl -i -c " + std::to_string(window));
    ASSERT_TRUE(session.waitProgramExit(std::chrono::seconds(20)).has_value());
    expectFinishedAndPlayable(file);
}
