/*
 * Returns the embedded tail block as a span between two hidden linker symbols. One marks its first
 * byte and the other the byte past its last.
 */
#include "resources/RecordingTail.h"

extern "C" {
__attribute__((visibility("hidden"))) extern const std::uint8_t vornakel_recording_tail_begin[];
__attribute__((visibility("hidden"))) extern const std::uint8_t vornakel_recording_tail_end[];
}

namespace vornakel {

std::span<const std::uint8_t> recordingTail()
{
    return {vornakel_recording_tail_begin, vornakel_recording_tail_end};
}

} // namespace vornakel
