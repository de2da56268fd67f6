#pragma once
// AudioSettingsWindow ("录音设置"): channels, sample rate and sample size of AudioRecorder. The
// choice is applied and written to "配置.ini" when the window closes.
#include <QDialog>

class QComboBox;

namespace vornakel {

class AudioRecorder;

class AudioSettingsWindow : public QDialog {
    Q_OBJECT
public:
    AudioSettingsWindow(AudioRecorder& recorder, QWidget* parent);

    QComboBox* channelsList() const { return channelsList_; }
    QComboBox* sampleRateList() const { return sampleRateList_; }
    QComboBox* sampleSizeList() const { return sampleSizeList_; }

    // Selects the items that match the recorder's format.
    void OnAudioSettingsCreated();
    // Applies the selected values to the recorder and writes them to "配置.ini".
    void OnAudioSettingsClosing();

    void done(int result) override;

private:
    AudioRecorder& recorder_;
    QComboBox* channelsList_;
    QComboBox* sampleRateList_;
    QComboBox* sampleSizeList_;
    bool closingHandled_ = false;
};

// Opens AudioSettingsWindow modal over parent for the attached AudioRecorder (see
// attachRecordingWindow). The refusal while OptionsWindow is open is the caller's.
void openAudioSettings(QWidget* parent);

} // namespace vornakel
