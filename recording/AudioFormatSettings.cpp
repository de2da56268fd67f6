#include "recording/AudioFormatSettings.h"

#include "platform/core/Ini.h"
#include "platform/core/Paths.h"

#include <string>

namespace vornakel {

void writeAudioFormatSettings(const AudioFormat& format)
{
    const std::string file = programPath(kAudioSettingsFileName);
    writeIniValue(file, "config", "线路数", std::to_string(format.channels));
    writeIniValue(file, "config", "采样率", std::to_string(format.sampleRate));
    writeIniValue(file, "config", "采样大小", std::to_string(format.sampleSize));
}

} // namespace vornakel
