#pragma once
// AudioFormatSettings: "配置.ini" in the program directory, section "config".
#include "platform/AudioRecorder.h"

#include <string>

namespace vornakel {

inline constexpr const char* kAudioSettingsFileName = "\\配置.ini";

std::string audioFormatSettingsPath();

// The three values as read: "线路数", "采样率", "采样大小"; an absent or non-numeric value is 0.
AudioFormat readAudioFormatSettings();

// Writes "线路数", "采样率" and "采样大小", in that order, as decimal texts.
void writeAudioFormatSettings(const AudioFormat& format);

} // namespace vornakel
