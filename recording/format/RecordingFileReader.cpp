#include "recording/format/RecordingFileReader.h"

#include "platform/core/WavFile.h"
#include "recording/format/Compression.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace vornakel::recording {

namespace {

// The start of the sound that its WAV header is looked for in.
constexpr std::size_t kSoundHeadSize = 4096;
// 48000 Hz, two channels of 16 bits.
constexpr std::uint64_t kMaxSoundBytesPerSecond = 48000 * 2 * 2;

bool bytesAt(std::span<const std::uint8_t> file, std::size_t at, const void* expected, std::size_t size)
{
    return at <= file.size() && size <= file.size() - at && std::memcmp(file.data() + at, expected, size) == 0;
}

bool dataMarkerAt(std::span<const std::uint8_t> file, std::size_t at)
{
    return bytesAt(file, at, kDataMarker.data(), kDataMarker.size());
}

} // namespace

bool hasRecordingHead(std::span<const std::uint8_t> file) { return dataMarkerAt(file, kPlayerImageSize); }

std::vector<std::span<const std::uint8_t>> readChunks(std::span<const std::uint8_t> file)
{
    std::vector<std::span<const std::uint8_t>> chunks;
    std::size_t at = kPlayerImageSize + kDataMarker.size();
    // A chunk is a whole compressed block directly followed by the separator; anything else
    // here is the trailer.
    for (;;) {
        const std::size_t size = at < file.size() ? compressedBlockSize(file.subspan(at)) : 0;
        if (size == 0 || !bytesAt(file, at + size, kChunkSeparator.data(), kChunkSeparator.size()))
            return chunks;
        chunks.push_back(file.subspan(at, size));
        at += size + kChunkSeparator.size();
    }
}

RecordingLayout readRecordingLayout(std::span<const std::uint8_t> file)
{
    if (!hasRecordingHead(file))
        throw RecordingFormatError("no recording data behind the player");
    RecordingLayout layout;
    layout.chunks = readChunks(file);
    std::size_t at = kPlayerImageSize + kDataMarker.size();
    if (!layout.chunks.empty())
        at = std::size_t(layout.chunks.back().data() + layout.chunks.back().size() - file.data()) + kChunkSeparator.size();

    if (!dataMarkerAt(file, at + kTrailerSize))
        throw RecordingFormatError("recording data damaged or cut off before its trailer");
    layout.trailer.lastElapsedMs = std::int32_t(readLe32(file.data() + at));
    std::copy_n(file.data() + at + 4, kBmpHeaderSize, layout.trailer.header.begin());
    at += kTrailerSize + kDataMarker.size();

    const std::size_t tailStart = kRecordingTailSize + kAudioEndMarker.size();
    if (file.size() < at + tailStart)
        throw RecordingFormatError("recording cut off in its sound");
    const std::size_t audioEnd = file.size() - tailStart;
    if (!bytesAt(file, audioEnd, kAudioEndMarker.data(), kAudioEndMarker.size()))
        throw RecordingFormatError("recording cut off or damaged at its end");
    // The sound is checked when it is decompressed: damaged, it need not cost the pictures.
    layout.compressedAudio = file.subspan(at, audioEnd - at);
    return layout;
}

std::vector<std::uint8_t> decompressAudio(const RecordingLayout& layout)
{
    if (layout.compressedAudio.empty())
        throw RecordingFormatError("the recording holds no sound");
    try {
        BlockDecompressor sound(layout.compressedAudio);
        std::vector<std::uint8_t> wav(kSoundHeadSize);
        wav.resize(sound.read(wav));
        // The sound plays as long as the pictures and a little longer: its format tells how many
        // bytes that is, else the richest format a recording has. A WAV file counts its sizes in
        // 32 bits.
        std::uint64_t dataStart = wav.size(), bytesPerSecond = kMaxSoundBytesPerSecond;
        if (const std::optional<WavSound> head = parseWav(wav)) {
            dataStart = std::uint64_t(head->samples.data() - wav.data());
            bytesPerSecond = std::uint64_t(head->sampleRate) * head->channels * (head->bitsPerSample / 8u);
        }
        const std::uint64_t playedMs = std::uint64_t(std::max(layout.trailer.lastElapsedMs, 0)) + kSoundBeyondPicturesMs;
        const std::size_t limit = std::size_t(std::min<std::uint64_t>(
            dataStart + playedMs * bytesPerSecond / 1000, std::numeric_limits<std::uint32_t>::max()));
        while (wav.size() < limit && !sound.ended()) {
            const std::size_t have = wav.size();
            wav.resize(std::min(limit, have * 2));
            wav.resize(have + sound.read(std::span(wav).subspan(have)));
        }
        wav.resize(std::min(wav.size(), limit));
        return wav;
    } catch (const RecordingFormatError& e) {
        throw RecordingFormatError(std::string("the sound is damaged (") + e.what() + ")");
    }
}

} // namespace vornakel::recording
