#include "recording/AudioControl.h"

#include "platform/AudioRecorder.h"
#include "platform/core/Files.h"
#include "platform/core/TemporaryFolder.h"
#include "recording/RecordingGlobals.h"
#include "recording/RecordingHost.h"
#include "recording/format/Compression.h"

#include <exception>

namespace vornakel {

std::string temporaryAudioPath() { return temporaryFilePath("temp.wav"); }

std::string ControlAudioRecorder(int mode)
{
    AudioRecorder* recorder = recordingAudioRecorder();
    switch (mode) {
    case 1:
        if (recorder)
            recorder->start();
        return "正在录制……";
    case 2:
        if (recorder)
            recorder->pause();
        return "暂停录制……";
    case 3:
        if (recorder)
            recorder->resume();
        return "继续录制……";
    case 4: {
        const std::string path = temporaryAudioPath();
        // Never pick up an earlier recording's sound when this save fails.
        deleteFile(path);
        if (recorder) {
            recorder->stop();
            recorder->save(path, true);
        }
        // A file that could not be saved reads as empty bytes, and their compression is kept.
        try {
            CompressedAudio = recording::compressBytes(readWholeFile(path));
        } catch (const std::exception&) {
            CompressedAudio = recording::compressBytes({});
        }
        return "停止录制……";
    }
    default:
        return "停止录制……";
    }
}

} // namespace vornakel
