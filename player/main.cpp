// The player inside every RecordingFile: reads the recording behind itself in its own file and
// plays it: the pictures at their times with the pointer drawn on them, and the sound in step.
// A recording that cannot be played says why, in a window as well as on stderr.
#include "platform/core/MappedFile.h"
#include "platform/core/WavFile.h"
#include "player/MessageWindow.h"
#include "player/PlayerWindow.h"
#include "player/SoundOutput.h"
#include "recording/format/FrameDecoder.h"
#include "recording/format/RecordingFileReader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits.h>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::player;
using namespace vornakel::recording;
using Clock = std::chrono::steady_clock;

namespace {

// How much later than the pictures the sound may begin: its capture starts on a thread of its own.
constexpr std::int64_t kSoundStartDelayMs = 500;
// While frames are late, the window's events are answered this often.
constexpr auto kLookInterval = std::chrono::milliseconds(50);

std::string ownFileName()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "Vornakel";
    const std::string full(path, std::size_t(n));
    return full.substr(full.find_last_of('/') + 1);
}

void playWithoutSound(const std::string& name, const std::string& why)
{
    std::fprintf(stderr, "%s: playing without sound: %s\n", name.c_str(), why.c_str());
}

// The recording's sound; empty, with a notice, when the sound part cannot be played.
std::optional<WavSound> readSound(const std::string& name, const RecordingLayout& layout, std::vector<std::uint8_t>& wav)
{
    try {
        wav = decompressAudio(layout);
    } catch (const RecordingFormatError& e) {
        playWithoutSound(name, e.what());
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        playWithoutSound(name, "not enough memory for the sound");
        return std::nullopt;
    }
    if (wav.empty()) { // how the recorder leaves out a sound it could not keep
        playWithoutSound(name, "the recording holds no sound");
        return std::nullopt;
    }
    std::optional<WavSound> sound = parseWav(wav);
    if (!sound)
        playWithoutSound(name, "the sound is not in a format this player knows");
    return sound;
}

std::unique_ptr<SoundOutput> openSound(const std::string& name, const std::optional<WavSound>& sound)
{
    if (!sound)
        return nullptr;
    try {
        return std::make_unique<SoundOutput>(*sound);
    } catch (const std::exception& e) {
        playWithoutSound(name, e.what());
        return nullptr;
    }
}

int play(const std::string& name)
{
    const MappedFile file("/proc/self/exe", MappedFile::Links::Follow);
    if (file.error() != 0)
        throw std::runtime_error(std::string("cannot read /proc/self/exe: ") + std::strerror(file.error()));
    const RecordingLayout layout = readRecordingLayout(file.bytes());
    FrameDecoder decoder(layout);
    decoder.peek(); // a damaged first chunk is told before any window opens
    std::vector<std::uint8_t> wav;
    const std::optional<WavSound> sound = readSound(name, layout, wav);
    PlayerWindow window(decoder.width(), decoder.height(), name);
    const std::unique_ptr<SoundOutput> output = openSound(name, sound);

    // Before the first frame the picture is black and no pointer was recorded.
    window.show(decoder.picture(), std::nullopt);
    const Clock::time_point start = Clock::now();
    if (output)
        output->start();
    const auto at = [start](std::int64_t ms) { return start + std::chrono::milliseconds(ms); };
    // Frames come in the order of their times, the last one's time is the trailer's, and the sound
    // runs from before the first frame to after the last. A time that breaks this is damaged: the
    // frame is shown no later than the frame behind it (the trailer's time, for the last one) nor
    // after the sound, so that one bad number cannot hold the window open for days.
    const std::int64_t soundMs = sound ? sound->durationMs() : 0;
    const std::int64_t latestMs = sound ? soundMs + kSoundStartDelayMs : std::numeric_limits<std::int64_t>::max();
    std::int64_t shownMs = 0;
    Clock::time_point lastLook = start;
    while (const auto frame = decoder.next()) {
        const auto following = decoder.peek();
        const std::int64_t next = following ? following->elapsedMs : std::max<std::int64_t>(layout.trailer.lastElapsedMs, shownMs);
        shownMs = std::max(shownMs, std::min({std::int64_t(frame->elapsedMs), next, latestMs}));
        // Frames that are late are applied without a look at the window each: millions of them
        // at one time must not cost a round of events each. The window still answers in between.
        const Clock::time_point due = at(shownMs), now = Clock::now();
        if (due > now || now - lastLook >= kLookInterval) {
            if (!window.waitUntil(due))
                return 0;
            lastLook = Clock::now();
        }
        // A frame whose successor is due as well is applied without being shown.
        if (!following || at(std::min<std::int64_t>(following->elapsedMs, latestMs)) > Clock::now())
            window.show(decoder.picture(), frame->cursor);
    }
    window.waitUntil(at(std::max(shownMs, soundMs)));
    return 0;
}

void report(const std::string& name, const std::string& why)
{
    std::fprintf(stderr, "%s: cannot play this recording: %s\n", name.c_str(), why.c_str());
    try {
        showMessage(name, {"This recording cannot be played:", why, "", "Press Escape to close this window."});
    } catch (const std::exception&) {
        // No display: stderr has said it.
    }
}

} // namespace

int main()
{
    const std::string name = ownFileName();
    try {
        return play(name);
    } catch (const std::bad_alloc&) {
        report(name, "there is not enough memory for its pictures");
    } catch (const std::exception& e) {
        report(name, e.what());
    }
    return 1;
}
