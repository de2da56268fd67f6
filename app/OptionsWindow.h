#pragma once
// OptionsWindow: shows SaveSettings ("config.ini", section "Save") and writes them back. Of its
// three tabs only "保存选项" works; the hot-key and advanced tabs show controls without code.
#include <QDialog>

#include <optional>
#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vornakel {

// How OptionsWindow is recognised from outside, also by other programs.
inline constexpr const char* kOptionsWindowClass = "(0^_^0)";
inline constexpr const char* kOptionsWindowTitle = "选项";

// The values of "Method", "Path" and "Mode" that OnOptionsCreated last read.
extern std::string OptionsMethod;
extern std::string OptionsPath;
extern std::string OptionsMode;
void freeOptionsGlobals();

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit OptionsWindow(QWidget* parent = nullptr);

    QTabWidget* optionsTabs() const { return tabs_; }
    QRadioButton* manualSaveRadio() const { return manualSaveRadio_; }
    QRadioButton* autoSaveRadio() const { return autoSaveRadio_; }
    QLineEdit* saveFolderBox() const { return saveFolderBox_; }
    QPushButton* browseFolderButton() const { return browseFolderButton_; }
    QRadioButton* bmpFormatRadio() const { return bmpFormatRadio_; }
    QRadioButton* jpegFormatRadio() const { return jpegFormatRadio_; }
    QPushButton* optionsSaveButton() const { return saveButton_; }
    QPushButton* optionsExitButton() const { return exitButton_; }

    void OnOptionsCreated();
    void OnOptionsManualClicked();
    void OnOptionsAutoClicked();
    void OnOptionsBmpClicked();
    void OnOptionsJpegClicked();
    void OnOptionsBrowseClicked();
    void OnOptionsSaveClicked();
    void OnOptionsExitClicked();

protected:
    bool event(QEvent* event) override;

private:
    QWidget* buildSavePage();
    QWidget* buildHotkeyPage();
    QWidget* buildAdvancedPage();
    // Enlarges the form as a whole until every text fits, and keeps the buttons off the tab strip.
    void fitToTexts();
    void setAutomaticControlsEnabled(bool enabled);
    void selectSaveMethod(bool automatic);
    void selectFormat(bool bmp);

    QTabWidget* tabs_ = nullptr;
    QRadioButton* manualSaveRadio_ = nullptr;
    QRadioButton* autoSaveRadio_ = nullptr;
    QLineEdit* saveFolderBox_ = nullptr;
    QPushButton* browseFolderButton_ = nullptr;
    QRadioButton* bmpFormatRadio_ = nullptr;
    QRadioButton* jpegFormatRadio_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
};

// Opens OptionsWindow with MainWindow as parent: modal (runs until it closes) or modeless, then
// selects the tab when one is given. While one is open it is raised instead, and the tab is
// switched when one is given.
void openOptionsWindow(bool modal, std::optional<int> tab);

// The OptionsWindow of this program that is open, or nullptr.
OptionsWindow* openedOptionsWindow();

// The refusal of the audio settings: while a window with OptionsWindow's class and title exists (of
// this or any other program), shows "您还没有关闭当前窗口呢" and returns true.
bool refuseAudioSettingsWhileOptionsOpen(QWidget* parent);

} // namespace vornakel
