#pragma once
// Builds RecordingFiles through the real encoder and writer, for the tests of this folder.
#include "platform/core/BmpImage.h"
#include "platform/core/Files.h"
#include "recording/format/FrameEncoder.h"
#include "recording/format/RecordingFileLayout.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace vornakel::recording::test {

struct Snapshot {
    BmpImage picture;
    CursorPosition cursor;
};

struct RecordedFrame {
    CursorPosition cursor;
    std::int32_t elapsedMs = 0;
    BmpImage picture;
};

struct Recording {
    std::vector<std::uint8_t> file;
    std::vector<RecordedFrame> expectedFrames; // the frames the encoder reported as written
    std::int32_t lastElapsedMs = 0;
};

// Records the snapshots in order (elapsed times 100, 200, ...) into `path` with a FrameBuffer of
// the given capacity and returns the file's bytes.
Recording recordSnapshots(const std::filesystem::path& path, const std::vector<Snapshot>& snapshots,
                          std::span<const std::uint8_t> wav, std::size_t capacity = kFrameBufferCapacity);

std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t count);
// Where `needle` occurs in `haystack`.
std::vector<std::size_t> occurrences(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle);
std::span<const std::uint8_t> asBytes(std::string_view text);

using testkit::TemporaryFolder;

} // namespace vornakel::recording::test
