#include "platform/AudioRecorder.h"

namespace vornakel {

bool AudioRecorder::isSupported(int channels, int sampleRate, int sampleSize)
{
    return (channels == 1 || channels == 2) && (sampleSize == 8 || sampleSize == 16) && sampleRate >= 8000
        && sampleRate <= 48000;
}

bool AudioRecorder::setFormat(int channels, int sampleRate, int sampleSize)
{
    if (!isSupported(channels, sampleRate, sampleSize))
        return false;
    format_ = {channels, sampleRate, sampleSize};
    return true;
}

} // namespace vornakel
