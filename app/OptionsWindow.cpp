/*
 * Builds the options dialog and keeps the save settings in the "Save" section of config.ini. On
 * creation it reads Method, Path and Mode into the three globals and sets the radio buttons and
 * folder box from them. The radio handlers keep both radio pairs and the enabled state of the
 * automatic-save controls in step. The save button writes all three keys back and closes the
 * window, which is then deleted. openOptionsWindow keeps one window at a time through a guarded
 * pointer and brings an open one forward instead of creating another.
 */
#include "app/OptionsWindow.h"

#include "app/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/FormScale.h"
#include "platform/WindowFinder.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

namespace vornakel {

// Set only when a dialog is created: Path and Mode are read only when Method is "auto", and
// otherwise keep their earlier values.
std::string OptionsMethod;
std::string OptionsPath;
std::string OptionsMode;

void freeOptionsGlobals()
{
    // Swapping with an empty temporary also releases the storage, which clear() is not required to
    // do.
    std::string().swap(OptionsMethod);
    std::string().swap(OptionsPath);
    std::string().swap(OptionsMode);
}

namespace {

// The same file and section that AutoSaveCapture reads.
const char* const kSettingsFile = "\\config.ini";
const char* const kSection = "Save";

QPointer<OptionsWindow>& openWindow()
{
    // The QPointer becomes null once the window deletes itself after closing.
    static QPointer<OptionsWindow> window;
    return window;
}

std::string settingsPath() { return programPath(kSettingsFile); }

std::string readSaveSetting(const char* key) { return readIniValue(settingsPath(), kSection, key); }

std::string lowerCase(std::string text)
{
    // Only ASCII A–Z change, so "AUTO" and "Auto" both match "auto", while other bytes, such as
    // UTF-8 in paths, pass through unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

QString defaultFolderText() { return QString::fromStdString(programPath("\\截屏文件\\")); }

// Returns the control so that creation, placement and assignment fit in one expression.
template <typename Control>
Control* place(Control* control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
    return control;
}

// A frame without a caption: its line runs along its top edge, whatever room a skin keeps above
// frames for their captions.
QGroupBox* frame(QWidget* parent, int left, int top, int width, int height)
{
    auto* box = place(new QGroupBox(parent), left, top, width, height);
    box->setStyleSheet(QStringLiteral("QGroupBox { margin-top: 0; padding-top: 0; }"));
    return box;
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    return place(new QLabel(text, parent), left, top, width, height);
}

} // namespace

OptionsWindow::OptionsWindow(QWidget* parent) : QDialog(parent)
{
    // Loaded anew at every opening and destroyed when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(kOptionsWindowTitle));
    // The client area holds OptionsTabs whole; the frame around it is the window manager's.
    setFixedSize(284, 184);

    // It starts one pixel left of the window and is one pixel wider, so its right edge meets the
    // 284-pixel window's right edge.
    tabs_ = place(new QTabWidget(this), -1, 0, 285, 184);
    tabs_->setObjectName(QStringLiteral("OptionsTabs"));
    // The tab strip runs along the bottom, so the pages start at the control's top edge and the two
    // buttons sit below the frames on every page.
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->addTab(buildSavePage(), QStringLiteral("保存选项"));
    tabs_->addTab(buildHotkeyPage(), QStringLiteral("热键选项"));
    tabs_->addTab(buildAdvancedPage(), QStringLiteral("高级选项"));

    saveButton_ = place(new QPushButton(QStringLiteral("保 存"), this), 137, 138, 64, 20);
    exitButton_ = place(new QPushButton(QStringLiteral("退 出"), this), 208, 138, 64, 20);
    saveButton_->setAutoDefault(false);
    exitButton_->setAutoDefault(false);
    // Runs after both buttons exist, because it reads the save button's geometry.
    fitToTexts();

    connect(manualSaveRadio_, &QRadioButton::clicked, this, &OptionsWindow::OnOptionsManualClicked);
    connect(autoSaveRadio_, &QRadioButton::clicked, this, &OptionsWindow::OnOptionsAutoClicked);
    connect(bmpFormatRadio_, &QRadioButton::clicked, this, &OptionsWindow::OnOptionsBmpClicked);
    connect(jpegFormatRadio_, &QRadioButton::clicked, this, &OptionsWindow::OnOptionsJpegClicked);
    connect(browseFolderButton_, &QPushButton::clicked, this, &OptionsWindow::OnOptionsBrowseClicked);
    connect(saveButton_, &QPushButton::clicked, this, &OptionsWindow::OnOptionsSaveClicked);
    connect(exitButton_, &QPushButton::clicked, this, &OptionsWindow::OnOptionsExitClicked);

    // Other programs find this window by its class and title.
    winId();
    // winId() above has created the native window that setWindowClass works on.
    setWindowClass(*this, kOptionsWindowClass);
    // Runs last, so the controls it fills and all the connections are already in place.
    OnOptionsCreated();
}

void OptionsWindow::fitToTexts()
{
    scaleFormToFitTexts(*this);
    // The two buttons stand on the pages, above the tab strip along the bottom: when the strip is
    // taller than the form left room for, the tabs and the window grow by the difference.
    const int gap = 2;
    // Example with the unscaled geometry: the tabs end at 184, and a 22-pixel strip puts the pane
    // bottom at 162. The save button ends at 158, or 160 with the gap, so missing is -2 and
    // nothing grows. A 26-pixel strip gives missing 2, and both the tabs and the window grow by 2.
    const int paneBottom = tabs_->geometry().bottom() + 1 - tabStripHeight(*tabs_);
    const int missing = saveButton_->geometry().bottom() + 1 + gap - paneBottom;
    if (missing > 0) {
        tabs_->resize(tabs_->width(), tabs_->height() + missing);
        setFixedSize(width(), height() + missing);
    }
}

bool OptionsWindow::event(QEvent* event)
{
    // A new native handle does not carry the class set on the previous one, so it is applied
    // again.
    if (event->type() == QEvent::WinIdChange)
        setWindowClass(*this, kOptionsWindowClass);
    return QDialog::event(event);
}

QWidget* OptionsWindow::buildSavePage()
{
    auto* page = new QWidget;
    QGroupBox* folderFrame = frame(page, 10, 9, 263, 82);
    // Three pixels lower than the form's 24, so that it ends where AutoSaveRadio begins.
    manualSaveRadio_ = place(new QRadioButton(QStringLiteral("手动保存截屏图片"), folderFrame), 11, 5, 132, 21);
    autoSaveRadio_ = place(new QRadioButton(QStringLiteral("自动保存截屏图片(以截屏时间为文件名)"), folderFrame),
                           11, 26, 236, 24);
    label(folderFrame, QStringLiteral("保存目录："), 8, 54, 54, 16);
    saveFolderBox_ = place(new QLineEdit(folderFrame), 66, 51, 146, 20);
    saveFolderBox_->setObjectName(QStringLiteral("SaveFolderBox"));
    browseFolderButton_ = place(new QPushButton(QStringLiteral("浏览"), folderFrame), 213, 53, 40, 20);
    browseFolderButton_->setAutoDefault(false);

    QGroupBox* formatFrame = frame(page, 10, 98, 263, 36);
    label(formatFrame, QStringLiteral("自动保存图片格式"), 8, 9, 99, 16);
    bmpFormatRadio_ = place(new QRadioButton(QStringLiteral("BMP格式"), formatFrame), 110, 9, 64, 16);
    jpegFormatRadio_ = place(new QRadioButton(QStringLiteral("JPEG格式"), formatFrame), 184, 9, 72, 16);

    // The form's states.
    manualSaveRadio_->setChecked(true);
    bmpFormatRadio_->setChecked(true);
    return page;
}

QWidget* OptionsWindow::buildHotkeyPage()
{
    auto* page = new QWidget;
    QGroupBox* box = frame(page, 10, 9, 263, 125);
    QLabel* hint = label(box, QStringLiteral("    选择需要设置热键的操作并选择热键后按[保存]键保存然后再设置其他热键"),
                         8, 6, 247, 32);
    hint->setWordWrap(true);
    label(box, QStringLiteral("选择要设置热键的操作"), 8, 45, 120, 16);
    auto* action = place(new QComboBox(box), 130, 42, 125, 20);
    action->addItems({QStringLiteral("全屏截图"), QStringLiteral("窗口截图"), QStringLiteral("选区截图"),
                      QStringLiteral("终止录象")});
    int left = 8;
    // Each modifier box with its "+" takes 62 pixels: Shift at 8, Ctrl at 70, Alt at 132. The key
    // list then sits at 194 and ends at 254, inside the 263-pixel frame.
    for (const char* modifier : {"Shift", "Ctrl", "Alt"}) {
        place(new QCheckBox(QString::fromLatin1(modifier), box), left, 70, 50, 18);
        label(box, QStringLiteral("+"), left + 50, 70, 10, 18);
        left += 62;
    }
    auto* key = place(new QComboBox(box), left, 69, 60, 20);
    key->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    auto* popUp = place(new QCheckBox(QStringLiteral("按下热键后立即弹出截图窗口"), box), 8, 98, 240, 18);
    popUp->setChecked(true);
    return page;
}

QWidget* OptionsWindow::buildAdvancedPage()
{
    auto* page = new QWidget;
    QGroupBox* box = frame(page, 10, 9, 263, 125);
    QLabel* text = label(box,
                         QStringLiteral("这里面的功能就交给各位了。\n\n因为本人比较懒，所以……，请谅解！\n\n"
                                        "需要完善功能：\n\n1.快捷键 功能；\n"
                                        "2.就是本窗口的高级功能了，我不知道要写什么高级功能。"),
                         8, 8, 247, 111);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return page;
}

void OptionsWindow::setAutomaticControlsEnabled(bool enabled)
{
    // The casts give the initializer list a single element type.
    for (QWidget* control : {static_cast<QWidget*>(saveFolderBox_), static_cast<QWidget*>(browseFolderButton_),
                             static_cast<QWidget*>(bmpFormatRadio_), static_cast<QWidget*>(jpegFormatRadio_)})
        control->setEnabled(enabled);
    if (enabled) {
        QPalette white = saveFolderBox_->palette();
        white.setColor(QPalette::Base, Qt::white);
        saveFolderBox_->setPalette(white);
    } else {
        // A default QPalette drops the white base that the enabled branch sets.
        saveFolderBox_->setPalette(QPalette()); // the platform's default background
    }
}

void OptionsWindow::selectSaveMethod(bool automatic)
{
    // Both buttons are set, so the result is the same whichever one was checked before.
    manualSaveRadio_->setChecked(!automatic);
    autoSaveRadio_->setChecked(automatic);
}

void OptionsWindow::selectFormat(bool bmp)
{
    bmpFormatRadio_->setChecked(bmp);
    jpegFormatRadio_->setChecked(!bmp);
}

void OptionsWindow::OnOptionsCreated()
{
    OptionsMethod = lowerCase(readSaveSetting("Method"));
    // Any other Method value, including an empty one, counts as manual saving.
    if (OptionsMethod == "auto") {
        selectSaveMethod(true);
        setAutomaticControlsEnabled(true);
        OptionsPath = readSaveSetting("Path");
        OptionsMode = readSaveSetting("Mode");
        // An empty stored Path shows the default screenshots folder instead.
        saveFolderBox_->setText(OptionsPath.empty() ? defaultFolderText() : QString::fromStdString(OptionsPath));
        // Any Mode other than "bmp", in any case, selects JPEG.
        selectFormat(lowerCase(OptionsMode) == "bmp");
    } else {
        selectSaveMethod(false);
        setAutomaticControlsEnabled(false);
        // Manual mode always shows the default folder and ignores any stored Path.
        saveFolderBox_->setText(defaultFolderText());
    }
}

void OptionsWindow::OnOptionsManualClicked()
{
    setAutomaticControlsEnabled(false);
    selectSaveMethod(false);
}

void OptionsWindow::OnOptionsAutoClicked()
{
    setAutomaticControlsEnabled(true);
    selectSaveMethod(true);
}

void OptionsWindow::OnOptionsBmpClicked() { selectFormat(true); }

void OptionsWindow::OnOptionsJpegClicked() { selectFormat(false); }

void OptionsWindow::OnOptionsBrowseClicked()
{
    saveFolderBox_->setText(askFolder(this, QStringLiteral("保存目录")));
}

void OptionsWindow::OnOptionsSaveClicked()
{
    const bool automatic = autoSaveRadio_->isChecked();
    const std::string path = settingsPath();
    // Manual saving writes an empty Method, which both AutoSaveCapture and OnOptionsCreated read
    // as manual. Path then gets the default folder and Mode gets "jpg".
    writeIniValue(path, kSection, "Method", automatic ? "auto" : "");
    writeIniValue(path, kSection, "Path",
                  (automatic ? saveFolderBox_->text() : defaultFolderText()).toStdString());
    writeIniValue(path, kSection, "Mode", automatic && bmpFormatRadio_->isChecked() ? "bmp" : "jpg");
    // WA_DeleteOnClose deletes the window afterwards, and the next opening reads the file again.
    close();
}

void OptionsWindow::OnOptionsExitClicked() { close(); }

void openOptionsWindow(bool modal, std::optional<int> tab)
{
    // An open window is reused: only its tab changes, and only if a tab was given.
    if (OptionsWindow* open = openedOptionsWindow()) {
        if (tab)
            open->optionsTabs()->setCurrentIndex(*tab);
        open->raise();
        open->activateWindow();
        return;
    }
    // The parent is mainWindow(), which is nullptr if no main window exists.
    auto* window = new OptionsWindow(mainWindow());
    openWindow() = window;
    if (modal) {
        // A modal opening ignores tab.
        runModal(*window);
        return;
    }
    window->show();
    // The tab is chosen after show().
    if (tab)
        window->optionsTabs()->setCurrentIndex(*tab);
}

OptionsWindow* openedOptionsWindow()
{
    // A closed window waits for its deletion hidden.
    OptionsWindow* window = openWindow();
    // After close() the pointer stays set until deletion, but isVisible() is already false, so
    // this returns nullptr.
    return window && window->isVisible() ? window : nullptr;
}

bool refuseAudioSettingsWhileOptionsOpen(QWidget* parent)
{
    // Also refuses when findWindow finds a window with this class and title, even though
    // openedOptionsWindow sees none.
    if (!openedOptionsWindow() && findWindow(kOptionsWindowClass, kOptionsWindowTitle) == 0)
        return false;
    showMessageBox(parent, QStringLiteral("您还没有关闭当前窗口呢"), 0);
    return true;
}

} // namespace vornakel
