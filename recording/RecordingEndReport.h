#pragma once
// What the user is told when a recording's file did not end as it should.
#include "recording/format/RecordingFileWriter.h"

#include <QString>

#include <optional>
#include <string>

namespace vornakel {

// The message for a file that is not whole or lacks part of what was recorded; nothing when the
// file holds everything.
std::optional<QString> recordingEndMessage(const recording::FinishResult& result, const std::string& path);

// From the recording thread, when the recording ended by itself or its file needs a word: the UI
// thread stops the recording (its blink) and shows the message, if any.
void reportRecordingEnd(bool stoppedByItself, std::optional<QString> message);

} // namespace vornakel
