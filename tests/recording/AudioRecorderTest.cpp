#include "tests/support/XSession.h"
#include "platform/AudioRecorder.h"
#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"
#include "platform/core/WavFile.h"
#include "recording/AudioControl.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vornakel;
using vornakel::testing::XSession;

namespace {

// Points PulseAudio clients of this process at a server (or at none) for one scope.
class PulseServerScope {
public:
    explicit PulseServerScope(const std::string& server)
    {
        if (const char* old = std::getenv("PULSE_SERVER"))
            old_ = old;
        ::setenv("PULSE_SERVER", server.c_str(), 1);
    }
    ~PulseServerScope()
    {
        if (old_)
            ::setenv("PULSE_SERVER", old_->c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
    }

private:
    std::optional<std::string> old_;
};

// The value sox reports for a WAV file ("-c", "-r", "-b", "-s").
long soxInfo(const XSession& session, const std::string& option, const std::string& file)
{
    const auto result = session.run("sox --i " + option + " '" + file + "'");
    return result.exitCode == 0 ? std::strtol(result.output.c_str(), nullptr, 10) : -1;
}

// sox's rough frequency of the first channel; 0 when it cannot tell.
double toneFrequency(const XSession& session, const std::string& file)
{
    const auto result = session.run("sox '" + file + "' -n remix 1 stat 2>&1");
    const auto at = result.output.find("Rough   frequency:");
    return at == std::string::npos ? 0.0 : std::strtod(result.output.c_str() + at + 18, nullptr);
}

std::uintmax_t fileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

} // namespace

TEST(AudioRecorder, SavesTheRecordedToneAsWavInEveryFormat)
{
    XSession session(XSession::Options{.withWindowManager = false, .withSound = true});
    PulseServerScope pulse(session.pulseServer());
    std::vector<AudioFormat> formats;
    for (int channels : {1, 2})
        for (int rate : {8000, 11025, 22050, 44100})
            for (int bits : {8, 16})
                formats.push_back({channels, rate, bits});
    // All at once: the test source delivers its tone in blocks of two seconds, so each recording
    // runs long enough to receive at least one.
    std::vector<std::unique_ptr<AudioRecorder>> recorders;
    const auto fileOf = [&](std::size_t i) { return session.directory() + "/tone" + std::to_string(i) + ".wav"; };
    for (const AudioFormat& format : formats) {
        recorders.push_back(std::make_unique<AudioRecorder>());
        ASSERT_TRUE(recorders.back()->setFormat(format.channels, format.sampleRate, format.sampleSize));
        recorders.back()->start(fileOf(recorders.size() - 1));
        // One connection at a time: the server's listen queue is short.
        XSession::waitUntil([&] { return recorders.back()->connected(); }, std::chrono::seconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    // The sound goes to disk while it is recorded, not at the stop.
    for (std::size_t i = 0; i < formats.size(); ++i)
        EXPECT_GT(fileSize(fileOf(i)), kWavHeaderSize) << i;
    for (auto& recorder : recorders)
        recorder->stop();

    for (std::size_t i = 0; i < formats.size(); ++i) {
        const AudioFormat& format = formats[i];
        SCOPED_TRACE(std::to_string(format.channels) + " channels, " + std::to_string(format.sampleRate) + " Hz, "
                     + std::to_string(format.sampleSize) + " bits");
        EXPECT_TRUE(recorders[i]->connected());
        const std::string file = fileOf(i);
        ASSERT_TRUE(recorders[i]->finish());
        const auto wav = readWholeFile(file);
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(readLe32(wav.data() + 4), wav.size() - 8);
        EXPECT_EQ(readLe16(wav.data() + 20), 1); // PCM
        EXPECT_EQ(readLe32(wav.data() + 28), std::uint32_t(format.sampleRate * format.channels * format.sampleSize / 8));
        EXPECT_EQ(readLe32(wav.data() + 40), wav.size() - 44);
        // An independent reader agrees on the format and hears the 440 Hz tone.
        EXPECT_EQ(soxInfo(session, "-c", file), format.channels);
        EXPECT_EQ(soxInfo(session, "-r", file), format.sampleRate);
        EXPECT_EQ(soxInfo(session, "-b", file), format.sampleSize);
        EXPECT_GT(soxInfo(session, "-s", file), format.sampleRate / 10);
        const double frequency = toneFrequency(session, file);
        EXPECT_NEAR(frequency, 440.0, 15.0);
    }
}

TEST(AudioRecorder, WithoutSoundServerSavesAnEmptyWav)
{
    QTemporaryDir directory;
    PulseServerScope pulse("unix:" + directory.path().toStdString() + "/no-server");
    AudioRecorder recorder;
    ASSERT_TRUE(recorder.setFormat(1, 8000, 8));
    const std::string file = directory.path().toStdString() + "/empty.wav";
    std::atomic<int> calls{0};
    std::atomic<bool> answered{true};
    recorder.start(file, [&](bool connected) {
        answered = connected;
        ++calls;
    });
    EXPECT_TRUE(XSession::waitUntil([&] { return calls > 0; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    recorder.stop();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(recorder.connected());
    ASSERT_TRUE(recorder.finish());
    const auto wav = readWholeFile(file);
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(readLe16(wav.data() + 22), 1);
    EXPECT_EQ(readLe32(wav.data() + 24), 8000u);
    EXPECT_EQ(readLe16(wav.data() + 34), 8);
    EXPECT_EQ(readLe32(wav.data() + 40), 0u);
}

TEST(AudioRecorder, AServerThatNeverAnswersDoesNotHoldTheStop)
{
    // A socket that takes connections and never says a word.
    QTemporaryDir directory;
    const std::string socketPath = directory.path().toStdString() + "/silent";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    PulseServerScope pulse("unix:" + socketPath);

    // Stopping, finishing, starting anew and destroying the recorder all join or pass the
    // capture thread that waits for the server.
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::string file = directory.path().toStdString() + "/silent.wav";
    std::thread([done, file] {
        {
            AudioRecorder recorder;
            recorder.start(file);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            recorder.stop();
            recorder.finish();
            recorder.start(file);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        *done = true;
    }).detach();
    EXPECT_TRUE(XSession::waitUntil([&] { return done->load(); }, std::chrono::seconds(10)))
        << "the recorder waits for a server that does not answer";
    ::close(listener);
}

TEST(ControlAudioRecorder, ModesAnswerWithTheirTexts)
{
    // Without an attached recorder only the texts show; modes 0 and 5 do nothing at all.
    EXPECT_EQ(ControlAudioRecorder(2), "暂停录制……");
    EXPECT_EQ(ControlAudioRecorder(3), "继续录制……");
    EXPECT_EQ(ControlAudioRecorder(0), "停止录制……");
    EXPECT_EQ(ControlAudioRecorder(5), "停止录制……");
}
