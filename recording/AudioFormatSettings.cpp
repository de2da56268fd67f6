/*
 * Reads and writes the recorder's channels, sample rate and sample size as decimal text under
 * three keys of one INI section, in a file in the program's folder.
 */
#include "recording/AudioFormatSettings.h"

#include "platform/core/Ini.h"
#include "platform/core/Paths.h"

namespace vornakel {

namespace {

const char* const kSection = "config";
const char* const kChannelsKey = "线路数";
const char* const kSampleRateKey = "采样率";
const char* const kSampleSizeKey = "采样大小";

// Text to number as the run time converts it: leading digits, anything else 0.
int textToInt(const std::string& text)
{
    // std::stoi skips leading blanks and reads a sign and digits, so "44100Hz" gives 44100, while
    // "Hz" or a number beyond int throws and gives 0.
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

} // namespace

std::string audioFormatSettingsPath() { return programPath(kAudioSettingsFileName); }

AudioFormat readAudioFormatSettings()
{
    const std::string file = audioFormatSettingsPath();
    // Each key is read on its own, so one missing value becomes 0 without affecting the other two.
    return {textToInt(readIniValue(file, kSection, kChannelsKey)),
            textToInt(readIniValue(file, kSection, kSampleRateKey)),
            textToInt(readIniValue(file, kSection, kSampleSizeKey))};
}

void writeAudioFormatSettings(const AudioFormat& format)
{
    const std::string file = audioFormatSettingsPath();
    writeIniValue(file, kSection, kChannelsKey, std::to_string(format.channels));
    writeIniValue(file, kSection, kSampleRateKey, std::to_string(format.sampleRate));
    writeIniValue(file, kSection, kSampleSizeKey, std::to_string(format.sampleSize));
}

} // namespace vornakel
