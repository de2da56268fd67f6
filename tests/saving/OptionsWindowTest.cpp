/*
 * Drives the options window's save tab against the [Save] section of config.ini in the fixture's
 * program folder. The Options fixture seeds Method, Path and Mode through store. It opens the
 * window with openOptionsWindow(false, tab) and reads it back from openedOptionsWindow; opening
 * again returns that same window. The tests check which automatic-save controls are enabled and
 * how the folder box is painted. They also check the exact text Save writes and its key order,
 * that Exit, Escape and the hotkey tab write nothing else, and that closed windows are deleted
 * once DeferredDelete events are sent.
 */
#include "SavingFixture.h"

#include "app/OptionsWindow.h"
#include "app/Startup.h"
#include "platform/core/Ini.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

class Options : public SavingFixture {
protected:
    // Closes any window a test left open before the base TearDown flushes deferred deletes and
    // clears the program folder, so the window does not outlive its settings file.
    void TearDown() override
    {
        if (OptionsWindow* window = openedOptionsWindow())
            window->close();
        SavingFixture::TearDown();
    }

    std::string configPath() const { return programDir() + "/config.ini"; }
    // The default save folder ends in a slash; the box shows it and Save writes it exactly so.
    std::string defaultFolder() const { return programDir() + "/截屏文件/"; }

    void store(const std::string& method, const std::string& path, const std::string& mode)
    {
        writeIniValue(configPath(), "Save", "Method", method);
        writeIniValue(configPath(), "Save", "Path", path);
        writeIniValue(configPath(), "Save", "Mode", mode);
    }

    // Passing false opens the modeless window the menus use; the result is null if no window is
    // open afterwards.
    OptionsWindow* open(std::optional<int> tab = 0)
    {
        openOptionsWindow(false, tab);
        return openedOptionsWindow();
    }

    // Reads one key of [Save]; a missing key and an empty value both come back empty here.
    std::string saved(const char* key) { return readIniValue(configPath(), "Save", key); }

    // True only when the Active Base brush was set explicitly to white, not when the style merely
    // draws white.
    static bool whiteBackground(QLineEdit* box)
    {
        return box->palette().isBrushSet(QPalette::Active, QPalette::Base) &&
               box->palette().color(QPalette::Active, QPalette::Base) == Qt::white;
    }
    // Neither the Active nor the Disabled Base brush may be set, so switching to manual must drop
    // the white brush rather than paint another colour over it.
    static bool defaultBackground(QLineEdit* box)
    {
        return !box->palette().isBrushSet(QPalette::Active, QPalette::Base) &&
               !box->palette().isBrushSet(QPalette::Disabled, QPalette::Base);
    }
    // Each of these two checks needs all four controls in one state, so a mixed state fails both.
    static bool automaticControlsEnabled(OptionsWindow* w)
    {
        return w->saveFolderBox()->isEnabled() && w->browseFolderButton()->isEnabled() &&
               w->bmpFormatRadio()->isEnabled() && w->jpegFormatRadio()->isEnabled();
    }
    static bool automaticControlsDisabled(OptionsWindow* w)
    {
        return !w->saveFolderBox()->isEnabled() && !w->browseFolderButton()->isEnabled() &&
               !w->bmpFormatRadio()->isEnabled() && !w->jpegFormatRadio()->isEnabled();
    }
};

} // namespace

TEST_F(Options, WithoutSettingsOpensInManualModeAndExitWritesNothing)
{
    OptionsWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("选项"));
    EXPECT_TRUE(window->manualSaveRadio()->isChecked());
    EXPECT_FALSE(window->autoSaveRadio()->isChecked());
    EXPECT_TRUE(automaticControlsDisabled(window));
    EXPECT_TRUE(defaultBackground(window->saveFolderBox()));
    EXPECT_EQ(window->saveFolderBox()->text().toStdString(), defaultFolder());
    EXPECT_TRUE(window->bmpFormatRadio()->isChecked());
    EXPECT_FALSE(window->jpegFormatRadio()->isChecked());

    // QPointer turns null once the window is deleted; sendPostedEvents with DeferredDelete carries
    // out a pending deleteLater.
    QPointer<OptionsWindow> guard(window);
    window->optionsExitButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the window is destroyed when it closes";
    EXPECT_FALSE(fileExists(configPath()));
}

TEST_F(Options, OpensInAutomaticModeWhateverTheCaseOfTheStoredValues)
{
    // Method must equal "auto" ignoring case, so "automatic" and "" mean manual. Mode "bmp" in any
    // case selects BMP and any other mode, even "png" or empty, selects JPEG. The manual cases
    // show BMP and the default folder, so "" with "jpg" still shows BMP.
    const struct {
        const char* method;
        const char* mode;
        bool automatic;
        bool bmp;
    } cases[] = {
        {"auto", "bmp", true, true}, {"AUTO", "BMP", true, true}, {"Auto", "jpg", true, false},
        {"auto", "png", true, false}, {"auto", "", true, false},  {"automatic", "bmp", false, true},
        {"", "jpg", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + "/" + c.mode);
        store(c.method, "/some/where", c.mode);
        OptionsWindow* window = open();
        EXPECT_EQ(window->autoSaveRadio()->isChecked(), c.automatic);
        EXPECT_EQ(window->manualSaveRadio()->isChecked(), !c.automatic);
        EXPECT_EQ(automaticControlsEnabled(window), c.automatic);
        EXPECT_EQ(whiteBackground(window->saveFolderBox()), c.automatic);
        EXPECT_EQ(window->saveFolderBox()->text().toStdString(), c.automatic ? "/some/where" : defaultFolder());
        EXPECT_EQ(window->bmpFormatRadio()->isChecked(), c.bmp);
        EXPECT_EQ(window->jpegFormatRadio()->isChecked(), !c.bmp);
        // Closing and flushing deletes lets the next open build a new window that rereads the
        // values just stored.
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Options, SaveWritesMethodPathModeInThisOrder)
{
    OptionsWindow* window = open();
    window->autoSaveRadio()->click();
    window->saveFolderBox()->setText(QStringLiteral("/srv/截图"));
    window->jpegFormatRadio()->click();
    window->optionsSaveButton()->click();
    // Keys are written in the order Method, Path, Mode into a file that did not exist before, with
    // the path as typed.
    EXPECT_EQ(fileText(configPath()), "[Save]\nMethod=auto\nPath=/srv/截图\nMode=jpg\n");
    EXPECT_EQ(openedOptionsWindow(), nullptr) << "saving closes the window";
}

TEST_F(Options, AnEmptyStoredPathShowsTheDefaultFolderAndIsSavedAsIt)
{
    // An empty stored Path is replaced by the default folder, both in the box and in what Save
    // writes.
    store("auto", "", "bmp");
    open()->optionsSaveButton()->click();
    EXPECT_EQ(saved("Method"), "auto");
    EXPECT_EQ(saved("Path"), defaultFolder());
    EXPECT_EQ(saved("Mode"), "bmp");
}

TEST_F(Options, ManualSavingStoresJpgAndTheDefaultFolderWhateverTheControlsShow)
{
    store("auto", "/some/where", "bmp");
    OptionsWindow* window = open();
    // Manual mode disables the automatic controls and restores the default palette, but leaves
    // their text and chosen format as they were.
    window->manualSaveRadio()->click();
    EXPECT_TRUE(automaticControlsDisabled(window));
    EXPECT_TRUE(defaultBackground(window->saveFolderBox()));
    EXPECT_EQ(window->saveFolderBox()->text(), QStringLiteral("/some/where")) << "the text stays";
    EXPECT_TRUE(window->bmpFormatRadio()->isChecked());
    window->optionsSaveButton()->click();
    // In manual mode Save ignores the controls: Method empty, the default folder and jpg.
    EXPECT_EQ(saved("Method"), "");
    EXPECT_EQ(saved("Path"), defaultFolder());
    EXPECT_EQ(saved("Mode"), "jpg");

    window = open();
    EXPECT_TRUE(window->manualSaveRadio()->isChecked());
    EXPECT_TRUE(window->bmpFormatRadio()->isChecked()) << "manual mode shows the form's format";
}

TEST_F(Options, BackToAutomaticKeepsTextAndFormat)
{
    OptionsWindow* window = open();
    window->autoSaveRadio()->click();
    EXPECT_TRUE(automaticControlsEnabled(window));
    EXPECT_TRUE(whiteBackground(window->saveFolderBox()));
    EXPECT_EQ(window->saveFolderBox()->text().toStdString(), defaultFolder());
    EXPECT_TRUE(window->bmpFormatRadio()->isChecked());
}

TEST_F(Options, TheFolderBrowserSetsTheFolderTextEvenWhenItReturnsNothing)
{
    store("auto", "/some/where", "jpg");
    OptionsWindow* window = open();
    // The scripted answer replaces the box text, and the dialog's title is recorded for the check
    // below.
    ScriptedResponder::answerNextFileDialog(QStringLiteral("/chosen/folder"));
    window->browseFolderButton()->click();
    EXPECT_EQ(window->saveFolderBox()->text(), QStringLiteral("/chosen/folder"));
    ASSERT_EQ(ScriptedResponder::shownFileDialogs().size(), 1u);
    EXPECT_EQ(ScriptedResponder::shownFileDialogs()[0].title, QStringLiteral("保存目录"));

    // A browse with no answer empties the box instead of keeping the old folder.
    ScriptedResponder::answerNextFileDialog(std::nullopt);
    window->browseFolderButton()->click();
    EXPECT_EQ(window->saveFolderBox()->text(), QString());
    window->optionsSaveButton()->click();
    // The raw text is searched because saved() cannot tell an empty Path from a missing one.
    EXPECT_TRUE(fileText(configPath()).find("\nPath=\n") != std::string::npos) << fileText(configPath());
    EXPECT_EQ(saved("Mode"), "jpg");
}

TEST_F(Options, TheHotkeyTabChangesNothingAndSaveStillWritesOnlySaveSettings)
{
    // Clicks every button on the hotkey tab. Since the window started in manual mode, Save writes
    // the manual defaults and no other section.
    OptionsWindow* window = open(1);
    EXPECT_EQ(window->optionsTabs()->currentIndex(), 1);
    EXPECT_EQ(window->optionsTabs()->tabText(1), QStringLiteral("热键选项"));
    for (QAbstractButton* box : window->optionsTabs()->widget(1)->findChildren<QAbstractButton*>())
        box->click();
    window->optionsSaveButton()->click();
    EXPECT_EQ(fileText(configPath()), "[Save]\nMethod=\nPath=" + defaultFolder() + "\nMode=jpg\n");
}

TEST_F(Options, ClosingTheWindowOtherwiseWritesNothing)
{
    OptionsWindow* window = open();
    window->autoSaveRadio()->click();
    // After reject() the radio change is dropped and config.ini is never created.
    window->reject(); // Escape
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openedOptionsWindow(), nullptr);
    EXPECT_FALSE(fileExists(configPath()));
}

TEST_F(Options, MenusOpenItModelessOnTheirTabAndAgainRaiseTheOpenOne)
{
    // The menu path shows the window without blocking, here on the last of its three tabs.
    OptionsWindow* window = open(2);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->optionsTabs()->currentIndex(), 2);
    EXPECT_EQ(window->optionsTabs()->count(), 3);

    // A second menu open returns the same window and switches it to the requested tab. A toolbar
    // open with no tab leaves the open window on its current tab.
    EXPECT_EQ(open(0), window) << "a second opening shows the same window";
    EXPECT_EQ(window->optionsTabs()->currentIndex(), 0);
    openOptionsWindow(true, std::nullopt); // the toolbar while the menu's window is open
    EXPECT_EQ(openedOptionsWindow(), window);
    EXPECT_EQ(window->optionsTabs()->currentIndex(), 0);
}

TEST_F(Options, TheToolbarOpensItModalOnTheFormsTab)
{
    bool modal = false;
    int tab = -1;
    // The callback has run by the time openOptionsWindow returns. It records the modality and the
    // tab, then clicks Exit to end the modal window.
    ScriptedResponder::actOnNextModal([&](QWidget* shown) {
        auto* window = qobject_cast<OptionsWindow*>(shown);
        ASSERT_NE(window, nullptr);
        modal = window->isModal();
        tab = window->optionsTabs()->currentIndex();
        window->optionsExitButton()->click();
    });
    openOptionsWindow(true, std::nullopt);
    EXPECT_TRUE(modal);
    EXPECT_EQ(tab, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The toolbar's window is also deleted once deferred deletes are sent.
    EXPECT_EQ(openedOptionsWindow(), nullptr);
}

TEST_F(Options, AudioSettingsAreRefusedOnlyWhileTheWindowIsOpen)
{
    // With no window open the call lets audio settings through and shows no message.
    EXPECT_FALSE(refuseAudioSettingsWhileOptionsOpen(nullptr));
    EXPECT_TRUE(ScriptedResponder::shownMessages().empty());

    open(0);
    // With the window open it refuses and shows exactly one message, with flags 0 and no title.
    EXPECT_TRUE(refuseAudioSettingsWhileOptionsOpen(nullptr));
    const auto shown = ScriptedResponder::shownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("您还没有关闭当前窗口呢"));
    EXPECT_EQ(shown[0].flags, 0);
    EXPECT_EQ(shown[0].title, QString());
}

TEST_F(Options, FreeGlobalsReleasesTheLastReadSettings)
{
    store("auto", "/some/where", "bmp");
    open()->close();
    // OptionsPath holds the stored path even after the window that read it has closed.
    EXPECT_EQ(OptionsPath, "/some/where");
    // FreeGlobals empties OptionsMethod, OptionsPath and OptionsMode.
    FreeGlobals();
    EXPECT_TRUE(OptionsMethod.empty() && OptionsPath.empty() && OptionsMode.empty());
}
