/*
 * Helpers shared by the recording format tests. recordSnapshots writes a complete recording
 * through RecordingFileWriter, with a FrameEncoder that flushes into it, and returns the file's
 * bytes with the frames the encoder wrote. randomBytes, occurrences and asBytes supply noise,
 * marker search and byte views of text.
 */
#include "RecordingFixture.h"

#include "recording/format/Compression.h"
#include "recording/format/RecordingFileWriter.h"

#include <algorithm>
#include <stdexcept>

namespace vornakel::recording::test {

Recording recordSnapshots(const std::filesystem::path& path, const std::vector<Snapshot>& snapshots,
                          std::span<const std::uint8_t> wav, std::size_t capacity)
{
    // Fixed fills for the player image and the tail, so tests can compare them byte for byte.
    const std::vector<std::uint8_t> head(kPlayerImageSize, 0x90);
    const std::vector<std::uint8_t> tail(kRecordingTailSize, 0x5A);
    Recording recording;
    FrameBuffer buffer(capacity);
    RecordingFileWriter writer;
    if (!writer.open(path.string(), head))
        throw std::runtime_error("cannot open " + path.string());
    std::int32_t now = 0;
    // The encoder calls back into the writer when the buffer fills; each snapshot is stamped 100
    // ms after the one before.
    FrameEncoder encoder(buffer, [&](FrameBuffer& b) { writer.flush(b); }, [&] { return now; });

    // The first snapshot is compared with a zero-filled picture of the same size.
    BmpImage previous(snapshots.empty() ? 0 : snapshots.front().picture.size(), 0);
    for (const Snapshot& snapshot : snapshots) {
        now += 100;
        const EncodeResult result = encoder.addSnapshot(previous, snapshot.picture, snapshot.cursor);
        // Only FrameWritten snapshots are expected back; NoFrame ones are skipped and any other
        // result throws.
        if (result == EncodeResult::FrameWritten)
            recording.expectedFrames.push_back({snapshot.cursor, now, snapshot.picture});
        else if (result != EncodeResult::NoFrame)
            throw std::runtime_error("snapshot not encoded");
        previous = snapshot.picture;
    }
    recording.lastElapsedMs = encoder.lastElapsedMs();
    const BmpImage& last = snapshots.empty() ? BmpImage{} : snapshots.back().picture;
    const Trailer trailer = makeTrailer(encoder.lastElapsedMs(), last, 640, 480);
    // The sound goes to a file beside the recording, since finish takes a path.
    const std::string wavPath = path.string() + ".wav";
    if (!writeWholeFile(wavPath, {wav.begin(), wav.end()}))
        throw std::runtime_error("cannot write " + wavPath);
    const FinishResult finished = writer.finish(buffer, trailer.header, wavPath, tail);
    // Any unplayable, cut-short or silent result throws, so callers get a finished recording or an
    // exception.
    if (!finished.playable || finished.cutShort || finished.silent)
        throw std::runtime_error("cannot finish " + path.string());
    recording.file = readWholeFile(path.string());
    return recording;
}

std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    // Keeps the low 8 bits of each draw and advances the generator count times.
    for (auto& b : bytes)
        b = std::uint8_t(rng());
    return bytes;
}

std::vector<std::size_t> occurrences(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle)
{
    std::vector<std::size_t> found;
    auto it = haystack.begin();
    // Resumes one past each match, so overlapping matches all count; an empty needle matches at
    // every position.
    while ((it = std::search(it, haystack.end(), needle.begin(), needle.end())) != haystack.end()) {
        found.push_back(std::size_t(it - haystack.begin()));
        ++it;
    }
    return found;
}

std::span<const std::uint8_t> asBytes(std::string_view text)
{
    // A view of the text's bytes, valid only while the text itself lives.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace vornakel::recording::test
