#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"
#include "platform/core/Ini.h"
#include "platform/core/WavFile.h"
#include "recording/format/RecordingDecoder.h"
#include "tests/support/BeepPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

using namespace vornakel;
using namespace vornakel::testing;
using Clock = std::chrono::steady_clock;

namespace {

struct SoundFormat {
    int channels;
    int rate;
    int bits;
};

std::string formatName(const SoundFormat& f)
{
    return std::to_string(f.rate) + "Hz_" + std::to_string(f.bits) + "bit_" + std::to_string(f.channels) + "ch";
}

// A flash and its beep as the test made them: both in the test's clock.
struct Cue {
    Clock::time_point flashedAt;
    Clock::time_point heardAt;
};

// Where the bottom-right corner of the screen shows the root window, uncovered by the minimised
// program.
bool cornerIsBright(const BmpImage& picture)
{
    const auto view = parseBmp24(picture);
    if (!view || view->width < 8 || view->height < 8)
        return false;
    const std::uint8_t* pixel = view->rowFromTop(view->height - 4) + 3 * (view->width - 4);
    return pixel[0] > 128 && pixel[1] > 128 && pixel[2] > 128;
}

// Elapsed times of the frames in which the corner turned bright.
std::vector<std::int64_t> flashTimes(const recording::DecodedRecording& decoded)
{
    std::vector<std::int64_t> times;
    bool bright = false;
    for (const auto& frame : decoded.frames) {
        const bool now = cornerIsBright(frame.picture);
        if (now && !bright)
            times.push_back(frame.header.elapsedMs);
        bright = now;
    }
    return times;
}

// Start times (ms from the first sample) of the loud stretches of a PCM WAV file: a sample of the
// first channel beyond a quarter of full scale after at least 200 ms below it.
std::vector<double> beepStarts(const std::vector<std::uint8_t>& wav)
{
    std::vector<double> starts;
    if (wav.size() < kWavHeaderSize)
        return starts;
    const int channels = readLe16(wav.data() + 22);
    const int rate = int(readLe32(wav.data() + 24));
    const int bits = readLe16(wav.data() + 34);
    const std::size_t frameBytes = std::size_t(channels) * std::size_t(bits / 8);
    if (frameBytes == 0 || rate == 0)
        return starts;
    const std::size_t frames = (wav.size() - kWavHeaderSize) / frameBytes;
    std::int64_t lastLoud = -rate; // a beep at the very start counts
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* p = wav.data() + kWavHeaderSize + i * frameBytes;
        const double level = bits == 8 ? (int(p[0]) - 128) / 128.0 : std::int16_t(readLe16(p)) / 32768.0;
        if (std::abs(level) < 0.25)
            continue;
        if (std::int64_t(i) - lastLoud > rate / 5)
            starts.push_back(double(i) * 1000.0 / rate);
        lastLoud = std::int64_t(i);
    }
    return starts;
}

// The root window's background, painted as xsetroot -solid does, but from this process, so that
// the moment is known to the millisecond whatever the load of the machine.
class RootPainter {
public:
    explicit RootPainter(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("cannot open " + display);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~RootPainter() { xcb_disconnect(connection_); }

    // The middle of the span in which the server changed the screen.
    Clock::time_point paint(std::uint32_t rgb)
    {
        const auto before = Clock::now();
        xcb_change_window_attributes(connection_, root_, XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(connection_, 0, root_, 0, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return before + (Clock::now() - before) / 2;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What plays into the recorded sink around one recording.
enum class Playback {
    // Nothing: the sink is suspended as the recording starts and wakes for it; a low-latency
    // stream starts after the recording (a user pressing record, then starting a video).
    StartsAfterRecording,
    // A low-latency stream plays from before the recording.
    LowLatencyFromBefore,
    // A 200 ms stream plays from before and beeps first; a low-latency one joins before the
    // second beep, and the sink's latency drops under the running recording.
    SlowThenFastJoins,
};

const char* playbackName(Playback playback)
{
    switch (playback) {
    case Playback::StartsAfterRecording:
        return "sink waking, stream after the start";
    case Playback::LowLatencyFromBefore:
        return "low-latency stream from before";
    case Playback::SlowThenFastJoins:
        return "slow stream, fast one joining";
    }
    return "";
}

constexpr int kSlowStreamLatencyMs = 200;

// One run of the program: its recordings in order, the first started as soon as the program's
// window shows.
struct ProgramRun {
    SoundFormat format;
    std::vector<Playback> recordings;
};

void PrintTo(const ProgramRun& run, std::ostream* out) { *out << formatName(run.format); }

// The streams playing into the sink; the one that beeps is the latest to join.
class Players {
public:
    explicit Players(std::string server) : server_(std::move(server)) {}

    void join(int latencyMs) { playing_.push_back(std::make_unique<BeepPlayer>(server_, latencyMs)); }
    void stopAll() { playing_.clear(); }
    bool any() const { return !playing_.empty(); }
    BeepPlayer& beeper() { return *playing_.back(); }

private:
    std::string server_;
    std::vector<std::unique_ptr<BeepPlayer>> playing_;
};

bool sinkSuspended(const XSession& session)
{
    return session.run("pactl list sinks short | grep -q SUSPENDED").exitCode == 0;
}

class RecordingSoundSync : public ::testing::TestWithParam<ProgramRun> {};

} // namespace

// The screen flashes while a beep sounds into the recorded source; in the file the beep starts
// where the frame of the flash is, within the band a viewer takes as in step: the sound at most
// 40 ms ahead of its picture and at most 60 ms behind it. Whatever plays, and however soon after
// the program's start the recording begins.
TEST_P(RecordingSoundSync, BeepStartsWithTheFlashOfTheSameMoment)
{
    const ProgramRun run = GetParam();
    const SoundFormat format = run.format;
    XSession session(withProgram({.withSound = true, .recordPlayedSound = true, .screen = "800x600x24"}));
    writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
    const std::string settings = session.programPath("配置.ini");
    writeIniValue(settings, "config", "线路数", std::to_string(format.channels));
    writeIniValue(settings, "config", "采样率", std::to_string(format.rate));
    writeIniValue(settings, "config", "采样大小", std::to_string(format.bits));
    RootPainter root(session.display());
    root.paint(0);
    Players players(session.pulseServer());
    if (run.recordings.front() == Playback::StartsAfterRecording)
        ASSERT_TRUE(XSession::waitUntil([&] { return sinkSuspended(session); }, std::chrono::seconds(10)));
    else
        players.join(BeepPlayer::kLowLatencyMs);
    session.startProgram();
    const unsigned long window = session.waitForWindow("VornakelV1.2");
    ASSERT_NE(window, 0u);

    for (std::size_t recording = 1; recording <= run.recordings.size(); ++recording) {
        const Playback playback = run.recordings[recording - 1];
        SCOPED_TRACE("recording " + std::to_string(recording) + ": " + playbackName(playback));
        if (recording > 1) {
            switch (playback) {
            case Playback::StartsAfterRecording:
                players.stopAll();
                ASSERT_TRUE(XSession::waitUntil([&] { return sinkSuspended(session); }, std::chrono::seconds(10)));
                break;
            case Playback::LowLatencyFromBefore:
                if (!players.any())
                    players.join(BeepPlayer::kLowLatencyMs);
                break;
            case Playback::SlowThenFastJoins:
                players.stopAll();
                players.join(kSlowStreamLatencyMs);
                break;
            }
            session.xdotool("windowactivate --sync " + std::to_string(window));
        }
        ASSERT_TRUE(waitUntilActive(session, window));
        const std::string file = startRecordingNamed(session, window, "sync" + std::to_string(recording));
        ASSERT_FALSE(file.empty()) << "recording " << recording << " did not start";
        if (playback == Playback::StartsAfterRecording)
            players.join(BeepPlayer::kLowLatencyMs);
        XSession::sleepMs(1000);

        std::vector<Cue> cues;
        for (int flash = 0; flash < 2; ++flash) {
            Cue cue;
            cue.heardAt = players.beeper().beep();
            std::this_thread::sleep_until(cue.heardAt);
            cue.flashedAt = root.paint(0xFFFFFF);
            cues.push_back(cue);
            XSession::sleepMs(400);
            root.paint(0);
            if (flash == 0 && playback == Playback::SlowThenFastJoins)
                players.join(BeepPlayer::kLowLatencyMs);
            XSession::sleepMs(1000);
        }
        session.xdotool("key F5");
        // Finished once the decoder takes the whole file.
        recording::DecodedRecording decoded;
        ASSERT_TRUE(XSession::waitUntil(
            [&] {
                try {
                    decoded = recording::decodeRecording(readWholeFile(file));
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            },
            std::chrono::seconds(30)));
        const auto flashes = flashTimes(decoded);
        const auto beeps = beepStarts(decoded.wav);
        ASSERT_EQ(flashes.size(), cues.size());
        ASSERT_EQ(beeps.size(), cues.size());
        for (std::size_t i = 0; i < cues.size(); ++i) {
            // How much later the beep sounded than the flash showed, in the test and in the file.
            const double made = milliseconds(cues[i].heardAt - cues[i].flashedAt);
            const double recorded = beeps[i] - double(flashes[i]);
            const double offset = recorded - made;
            std::cout << "[ sync ] " << formatName(format) << " recording " << recording << " ("
                      << playbackName(playback) << ") flash " << i + 1 << ": sound offset " << offset << " ms\n";
            EXPECT_GE(offset, -40.0) << "flash at " << flashes[i] << " ms, beep at " << beeps[i] << " ms";
            EXPECT_LE(offset, 60.0) << "flash at " << flashes[i] << " ms, beep at " << beeps[i] << " ms";
        }
    }
}

// Each run starts the program anew; the cases are spread over the two formats so that every
// kind of playback meets both a first and a later recording.
INSTANTIATE_TEST_SUITE_P(
    Runs, RecordingSoundSync,
    ::testing::Values(ProgramRun{{2, 44100, 16},
                          {Playback::StartsAfterRecording, Playback::LowLatencyFromBefore, Playback::SlowThenFastJoins}},
                      ProgramRun{{1, 8000, 8},
                          {Playback::LowLatencyFromBefore, Playback::StartsAfterRecording, Playback::SlowThenFastJoins}}),
    [](const auto& info) { return formatName(info.param.format); });
