/*
 * Tests AudioSettingsWindow, a dialog with three combo boxes for channels, sample rate and sample
 * size that edits an AudioRecorder's format. The fixture points program paths at a temporary
 * folder and attaches its own recorder through attachRecordingWindow. openAndClose reaches the
 * window only through openAudioSettings, letting ScriptedResponder act on the next modal widget
 * before it closes. Each test then checks 配置.ini, the recorder's format and any messages
 * ScriptedResponder recorded, which shows that closing writes the settings even when the recorder
 * refuses them.
 */
#include "platform/AudioRecorder.h"
#include "platform/ScriptedResponder.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "recording/AudioSettingsWindow.h"
#include "recording/RecordingHost.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>

using namespace vornakel;

namespace {

// One combo entry as text plus integer data; the defaulted == lets EXPECT_EQ compare whole
// vectors.
struct Item {
    QString text;
    int value;
    bool operator==(const Item&) const = default;
};

// Reads the entries in index order, converting each entry's data with toInt.
std::vector<Item> itemsOf(const QComboBox& list)
{
    std::vector<Item> items;
    for (int i = 0; i < list.count(); ++i)
        items.push_back({list.itemText(i), list.itemData(i).toInt()});
    return items;
}

class AudioSettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder must exist before it becomes the program directory that settingsText reads
        // from.
        ASSERT_TRUE(directory.isValid());
        setProgramDirectoryForTesting(directory.path().toStdString());
        attachRecordingWindow(nullptr, &recorder);
        // Messages are recorded across tests, so they are cleared here and every count starts at
        // zero.
        ScriptedResponder::clearShownMessages();
    }
    // Detaches the fixture's recorder before the fixture, and the recorder with it, is destroyed.
    void TearDown() override { attachRecordingWindow(nullptr, nullptr); }

    std::string settingsText() const
    {
        const auto bytes = readWholeFile(programPath("\\配置.ini"));
        return std::string(bytes.begin(), bytes.end());
    }
    // Opens the window through openAudioSettings, lets change() act on it, then closes it.
    void openAndClose(const std::function<void(AudioSettingsWindow&)>& change)
    {
        bool seen = false;
        // Registered before openAudioSettings, which blocks in the modal loop; if no modal
        // appears, seen stays false.
        ScriptedResponder::actOnNextModal([&](QWidget* widget) {
            auto* window = qobject_cast<AudioSettingsWindow*>(widget);
            ASSERT_NE(window, nullptr);
            seen = true;
            change(*window);
            // Closing ends the modal loop so openAudioSettings returns and the settings get
            // written.
            window->close();
        });
        openAudioSettings(nullptr);
        EXPECT_TRUE(seen) << "AudioSettingsWindow was not opened modally";
    }

    QTemporaryDir directory;
    AudioRecorder recorder;
};

} // namespace

TEST_F(AudioSettingsWindowTest, ListsCarryTheirTextsAndValues)
{
    AudioSettingsWindow window(recorder, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("录音设置"));
    EXPECT_EQ(window.size(), QSize(194, 120));
    EXPECT_EQ(itemsOf(*window.channelsList()), (std::vector<Item>{{"单声道", 1}, {"立体声双声道", 2}}));
    EXPECT_EQ(itemsOf(*window.sampleRateList()),
              (std::vector<Item>{{"8000HZ", 8000}, {"11025HZ", 11025}, {"22050HZ", 22050}, {"44100HZ", 44100}}));
    EXPECT_EQ(itemsOf(*window.sampleSizeList()), (std::vector<Item>{{"8字节", 8}, {"16字节", 16}}));
}

TEST_F(AudioSettingsWindowTest, ClosingUnchangedWritesTheRecorderFormat)
{
    // The window preselects items from the recorder's format at open, so the current texts mirror
    // 2, 22050, 16.
    ASSERT_TRUE(recorder.setFormat(2, 22050, 16));
    openAndClose([](AudioSettingsWindow& window) {
        EXPECT_EQ(window.channelsList()->currentText(), QStringLiteral("立体声双声道"));
        EXPECT_EQ(window.sampleRateList()->currentText(), QStringLiteral("22050HZ"));
        EXPECT_EQ(window.sampleSizeList()->currentText(), QStringLiteral("16字节"));
    });
    EXPECT_EQ(settingsText(), "[config]\n线路数=2\n采样率=22050\n采样大小=16\n");
    EXPECT_EQ(recorder.format(), (AudioFormat{2, 22050, 16}));
    EXPECT_TRUE(ScriptedResponder::shownMessages().empty());
}

TEST_F(AudioSettingsWindowTest, ChosenItemsAreAppliedAndWrittenOnEveryClose)
{
    openAndClose([](AudioSettingsWindow& window) {
        // Indices 0, 3 and 0 map to 1 channel, 44100 Hz and 8 bits in the lists' order.
        window.channelsList()->setCurrentIndex(0);
        window.sampleRateList()->setCurrentIndex(3);
        window.sampleSizeList()->setCurrentIndex(0);
    });
    EXPECT_EQ(recorder.format(), (AudioFormat{1, 44100, 8}));
    EXPECT_EQ(settingsText(), "[config]\n线路数=1\n采样率=44100\n采样大小=8\n");

    // Written at every close, also when nothing changed (Escape closes it too).
    ASSERT_TRUE(deleteFile(programPath("\\配置.ini")));
    // The file was deleted first, so its return proves that reject writes it too.
    openAndClose([](AudioSettingsWindow& window) { window.reject(); });
    EXPECT_EQ(settingsText(), "[config]\n线路数=1\n采样率=44100\n采样大小=8\n");
}

TEST_F(AudioSettingsWindowTest, ValueWithoutItemShowsNoSelectionAndIsKept)
{
    ASSERT_TRUE(recorder.setFormat(2, 48000, 16));
    // 48000 has no entry, so no item is selected, and the untouched value survives both in the
    // recorder and in the file.
    openAndClose([](AudioSettingsWindow& window) { EXPECT_EQ(window.sampleRateList()->currentIndex(), -1); });
    EXPECT_EQ(recorder.format(), (AudioFormat{2, 48000, 16}));
    EXPECT_EQ(settingsText(), "[config]\n线路数=2\n采样率=48000\n采样大小=16\n");
}

TEST_F(AudioSettingsWindowTest, RefusedFormatIsReportedAndWrittenAllTheSame)
{
    ASSERT_TRUE(recorder.setFormat(2, 44100, 16));
    openAndClose([](AudioSettingsWindow& window) {
        // An added entry carries a rate the recorder refuses; its format stays at 44100 while the
        // file still gets 96000.
        window.sampleRateList()->addItem(QStringLiteral("96000HZ"), 96000);
        window.sampleRateList()->setCurrentIndex(window.sampleRateList()->count() - 1);
    });
    const auto shown = ScriptedResponder::shownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("未知错误，本次设置无效！"));
    EXPECT_EQ(shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(shown[0].flags, 16);
    EXPECT_EQ(recorder.format(), (AudioFormat{2, 44100, 16}));
    EXPECT_EQ(settingsText(), "[config]\n线路数=2\n采样率=96000\n采样大小=16\n");
}
