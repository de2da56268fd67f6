#include "recording/AudioControl.h"

#include "platform/AudioRecorder.h"
#include "platform/core/Files.h"
#include "platform/core/TemporaryFolder.h"
#include "recording/NoSoundNotice.h"
#include "recording/RecordingHost.h"

namespace vornakel {

std::string temporaryAudioPath() { return temporaryFilePath("temp.wav"); }

std::string ControlAudioRecorder(int mode)
{
    AudioRecorder* recorder = recordingAudioRecorder();
    switch (mode) {
    case 1:
        if (recorder)
            recorder->start(temporaryAudioPath(), [](bool connected) {
                if (!connected)
                    postNoSoundNotice();
            });
        return "正在录制……";
    case 2:
        if (recorder)
            recorder->pause();
        return "暂停录制……";
    case 3:
        if (recorder)
            recorder->resume();
        return "继续录制……";
    case 4:
        // The sound is on disk already: only the WAV header is left to complete. A file that
        // could not be made is removed, so that the recording never takes up another's sound.
        if (!recorder || !recorder->finish())
            deleteFile(temporaryAudioPath());
        return "停止录制……";
    default:
        return "停止录制……";
    }
}

void setRecordedSoundOrigin(std::uint32_t millisecondCount)
{
    if (AudioRecorder* recorder = recordingAudioRecorder())
        recorder->setTimeOrigin(millisecondCount);
}

} // namespace vornakel
