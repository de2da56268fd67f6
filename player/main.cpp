// The player inside every RecordingFile: reads the recording behind itself in its own file and
// plays it: the pictures at their times with the pointer drawn on them, and the sound in step.
#include "player/MappedFile.h"
#include "player/PlayerWindow.h"
#include "player/SoundOutput.h"
#include "player/WavSound.h"
#include "recording/format/FrameDecoder.h"
#include "recording/format/RecordingFileReader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits.h>
#include <memory>
#include <string>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::player;
using namespace vornakel::recording;
using Clock = std::chrono::steady_clock;

namespace {

std::string ownFileName()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "Vornakel";
    const std::string full(path, std::size_t(n));
    return full.substr(full.find_last_of('/') + 1);
}

std::unique_ptr<SoundOutput> openSound(const std::optional<WavSound>& sound)
{
    if (!sound)
        return nullptr;
    try {
        return std::make_unique<SoundOutput>(*sound);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound skipped: %s\n", e.what());
        return nullptr;
    }
}

int play()
{
    const MappedFile file("/proc/self/exe");
    const RecordingLayout layout = readRecordingLayout(file.bytes());
    const std::vector<std::uint8_t> wav = decompressAudio(layout);
    const std::optional<WavSound> sound = parseWav(wav);
    FrameDecoder decoder(layout);
    PlayerWindow window(decoder.width(), decoder.height(), ownFileName());
    const std::unique_ptr<SoundOutput> output = openSound(sound);

    // Before the first frame the picture is black and no pointer was recorded.
    window.show(decoder.picture(), std::nullopt);
    const Clock::time_point start = Clock::now();
    if (output)
        output->start();
    const auto at = [start](std::int64_t ms) { return start + std::chrono::milliseconds(ms); };
    while (const auto header = decoder.peek()) {
        if (!window.waitUntil(at(header->elapsedMs)))
            return 0;
        FrameHeader shown = *decoder.next();
        // Frames whose time has passed as well are applied without being shown.
        while (const auto late = decoder.peek()) {
            if (at(late->elapsedMs) > Clock::now())
                break;
            shown = *decoder.next();
        }
        window.show(decoder.picture(), shown.cursor);
    }
    const std::int64_t endMs = std::max<std::int64_t>(layout.trailer.lastElapsedMs, sound ? sound->durationMs() : 0);
    window.waitUntil(at(endMs));
    return 0;
}

} // namespace

int main()
{
    try {
        return play();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: cannot play this recording: %s\n", ownFileName().c_str(), e.what());
        return 1;
    }
}
