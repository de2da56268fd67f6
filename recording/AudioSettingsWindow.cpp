/*
 * A fixed-size Qt dialog with three lists, for channels, sample rate and sample size, where each
 * item carries its number as item data. The constructor selects the recorder's current format.
 * Whichever way the dialog closes, done applies the selection to the recorder once and saves it to
 * the settings file. openAudioSettings runs the dialog modally only when a recorder is attached.
 */
#include "recording/AudioSettingsWindow.h"

#include "platform/AudioRecorder.h"
#include "platform/Dialogs.h"
#include "recording/AudioFormatSettings.h"
#include "recording/RecordingHost.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace vornakel {

namespace {

struct ListItem {
    const char* text;
    int value;
};

QComboBox* addList(QWidget* box, int top, const char* label, const char* name, std::initializer_list<ListItem> items)
{
    // Caption and list are children of box, so Qt deletes them with it; positions are fixed
    // pixels, with the caption 3 pixels lower so it lines up with the list.
    auto* caption = new QLabel(QString::fromUtf8(label), box);
    caption->setGeometry(8, top + 3, 64, 16);
    auto* list = new QComboBox(box);
    list->setObjectName(QString::fromUtf8(name));
    list->setGeometry(72, top, 104, 20);
    for (const ListItem& item : items)
        list->addItem(QString::fromUtf8(item.text), item.value);
    return list;
}

// Selects the item carrying value; with none, the list shows no selection.
void selectValue(QComboBox& list, int value)
{
    // findData gives -1 for a value that is not listed, and index -1 clears the selection.
    list.setCurrentIndex(list.findData(value));
}

// The selected item's value; a list without a selection keeps the recorder's current value.
int selectedValue(const QComboBox& list, int current)
{
    // For example, a recorder at 48000 Hz shows no selected rate and keeps 48000 when the dialog
    // closes.
    return list.currentIndex() < 0 ? current : list.currentData().toInt();
}

} // namespace

AudioSettingsWindow::AudioSettingsWindow(AudioRecorder& recorder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), recorder_(recorder)
{
    setWindowTitle(QStringLiteral("录音设置"));
    setFixedSize(194, 120);
    auto* group = new QGroupBox(this);
    group->setGeometry(4, 2, 186, 112);
    channelsList_ = addList(group, 16, "线 路 数：", "ChannelsList", {{"单声道", 1}, {"立体声双声道", 2}});
    sampleRateList_ = addList(group, 46, "采 样 率：", "SampleRateList",
                              {{"8000HZ", 8000}, {"11025HZ", 11025}, {"22050HZ", 22050}, {"44100HZ", 44100}});
    sampleSizeList_ = addList(group, 76, "采样大小：", "SampleSizeList", {{"8字节", 8}, {"16字节", 16}});
    // Runs after all three lists exist, since it selects an item in each.
    OnAudioSettingsCreated();
}

void AudioSettingsWindow::OnAudioSettingsCreated()
{
    const AudioFormat format = recorder_.format();
    selectValue(*channelsList_, format.channels);
    selectValue(*sampleRateList_, format.sampleRate);
    selectValue(*sampleSizeList_, format.sampleSize);
}

void AudioSettingsWindow::OnAudioSettingsClosing()
{
    const AudioFormat current = recorder_.format();
    const AudioFormat chosen{selectedValue(*channelsList_, current.channels),
                             selectedValue(*sampleRateList_, current.sampleRate),
                             selectedValue(*sampleSizeList_, current.sampleSize)};
    // The choice is written to the settings file below whether or not the recorder accepts it.
    if (!recorder_.setFormat(chosen.channels, chosen.sampleRate, chosen.sampleSize))
        showMessageBox(this, QStringLiteral("未知错误，本次设置无效！"), 16, QStringLiteral("错误"));
    writeAudioFormatSettings(chosen);
}

void AudioSettingsWindow::done(int result)
{
    // Every way of closing (the close box rejects, so does Escape) applies the choice once.
    if (!closingHandled_) {
        // Set before applying, so any later call to done skips the apply.
        closingHandled_ = true;
        OnAudioSettingsClosing();
    }
    QDialog::done(result);
}

void openAudioSettings(QWidget* parent)
{
    AudioRecorder* recorder = recordingAudioRecorder();
    // Without an attached recorder no dialog opens.
    if (!recorder)
        return;
    AudioSettingsWindow window(*recorder, parent);
    runModal(window);
}

} // namespace vornakel
