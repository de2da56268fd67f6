/*
 * Builds MainWindow's menu bar and toolbar from constant tables and routes their clicks. Menu
 * items call their handler directly. Every toolbar button calls OnMainToolbarClick with its
 * position in kToolbarButtons, separators included, so the switch there must follow that table's
 * order. Commands owned elsewhere go through the single MainCommandHooks object, and
 * runCommandHook skips a hook that is still empty. The save and clear commands judge an empty
 * canvas by its size, because ClearPicture shrinks MainCanvas to 2×2.
 */
#include "app/MainCommands.h"

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/RegionCapture.h"
#include "app/ScreenCaptures.h"
#include "app/Startup.h"
#include "app/ToolbarPictures.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <span>

namespace vornakel {

namespace {

struct ToolbarButton {
    const char* caption; // nullptr: a separator
    const char* tooltip;
    ToolbarPicture picture;
};

// The picture of a separator is never read, since the caption test comes first.
constexpr ToolbarButton kSeparator{nullptr, nullptr, ToolbarPicture::Record};

// An entry's index here, separators counted, is its case number in OnMainToolbarClick: Save is 7
// because separators sit at 2 and 6.
constexpr ToolbarButton kToolbarButtons[] = {
    {"开始录象", "开始屏幕录象", ToolbarPicture::Record},
    {"播放录象", "播放录象文件", ToolbarPicture::Play},
    kSeparator,
    {"全屏截图", "全屏截图", ToolbarPicture::FullScreen},
    {"窗口截图", "活动窗口截图", ToolbarPicture::Window},
    {"自由截图", "指定范围截图", ToolbarPicture::Region},
    kSeparator,
    {"保存图片", "保存截屏图片", ToolbarPicture::Save},
    {"清除图片", "清除截屏图片", ToolbarPicture::Clear},
    kSeparator,
    {"图片处理", "打开图片处理器", ToolbarPicture::Processor},
    kSeparator,
    {"选项", "选项", ToolbarPicture::Options},
    kSeparator,
    {"关于", "关于本程序", ToolbarPicture::About},
    {"退出", "退出本程序", ToolbarPicture::Exit},
};

struct MenuItem {
    const char* text; // "-": a separator
    void (*handler)();
    // A hidden item still gets an action and a connected handler; only its visibility is turned
    // off.
    bool hidden = false;
};

struct Menu {
    const char* title;
    std::span<const MenuItem> items;
};

void playRecordingFromMenu() { runCommandHook(mainCommandHooks().playRecording); }

constexpr MenuItem kCaptureMenu[] = {
    {"开始录象", OnMenuStartRecording},
    {"播放录象", playRecordingFromMenu},
    {"-", nullptr},
    {"全屏截图", OnMenuFullScreen},
    {"窗口截图", OnMenuWindowCapture},
    {"选取截图", OnMenuRegionCapture},
    {"-", nullptr},
    {"退出程序", ExitProgram},
};
constexpr MenuItem kPictureMenu[] = {
    {"图片处理", OnMenuPictureProcessor},
    {"-", nullptr},
    {"保存图片", OnMenuSavePicture},
    {"清除图片", OnMenuClearPicture},
};
constexpr MenuItem kSettingsMenu[] = {
    {"录音选项", OnMenuAudioOptions},
    {"-", nullptr},
    {"保存选项", OnMenuSaveOptions},
    {"-", nullptr},
    {"热键选项", OnMenuHotkeyOptions},
    {"-", nullptr, true},
    {"高级选项", OnMenuAdvancedOptions, true},
};
constexpr MenuItem kHelpMenu[] = {
    {"关于", OnMenuAbout},
};
const Menu kMenus[] = {
    {"捕获操作", kCaptureMenu},
    {"图片操作", kPictureMenu},
    {"程序设置", kSettingsMenu},
    {"帮助", kHelpMenu},
};

void showAboutWindow()
{
    // Built on the stack with no parent, so the dialog is destroyed as soon as runModal returns.
    AboutWindow about(nullptr);
    runModal(about);
}

void savePicture(MainWindow& window) { runCommandHook(mainCommandHooks().savePictureAs, window, *window.mainCanvas()); }

void openOptionsModeless(int tab) { runCommandHook(mainCommandHooks().openOptionsWindow, false, tab); }

} // namespace

MainCommandHooks& mainCommandHooks()
{
    // Function-local static, created on the first call; hooks assigned by any caller stay until
    // the program ends.
    static MainCommandHooks hooks;
    return hooks;
}

// Example: a 2×50 canvas counts as something to save (its height is above 2), and so does 50×2;
// only 2×2 or smaller fails.
bool hasPictureToSave(int width, int height) { return !(width <= 2 && height <= 2); }

// Stricter than the save test: the same 2×50 canvas is not cleared, because both sides must exceed
// 2.
bool hasPictureToClear(int width, int height) { return width > 2 && height > 2; }

void installMainCommands(MainWindow& window)
{
    for (const Menu& menu : kMenus) {
        QMenu* qmenu = window.menuBar()->addMenu(QString::fromUtf8(menu.title));
        for (const MenuItem& item : menu.items) {
            // A "-" entry becomes a separator action, which still gets a visibility and, if
            // non-null, a handler.
            QAction* action = std::string_view(item.text) == "-" ? qmenu->addSeparator()
                                                                 : qmenu->addAction(QString::fromUtf8(item.text));
            action->setVisible(!item.hidden);
            // The action is the connection's context, so the connection ends when the action is
            // destroyed.
            if (item.handler)
                QObject::connect(action, &QAction::triggered, action, item.handler);
        }
    }

    QToolBar& toolbar = *window.mainToolbar();
    toolbar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar.setIconSize(QSize(16, 15));
    // index counts every table entry, separators too, so each lambda captures the number the
    // switch expects.
    int index = 0;
    for (const ToolbarButton& button : kToolbarButtons) {
        if (!button.caption) {
            toolbar.addSeparator();
        } else {
            QAction* action = toolbar.addAction(toolbarIcon(button.picture), QString::fromUtf8(button.caption));
            action->setToolTip(QString::fromUtf8(button.tooltip));
            QObject::connect(action, &QAction::triggered, action, [index] { OnMainToolbarClick(index); });
        }
        ++index;
    }

    QObject::connect(&window, &MainWindow::activated, &window, OnMainActivated);
}

void OnMainToolbarClick(int index)
{
    MainWindow* window = mainWindow();
    if (!window)
        return;
    MainCommandHooks& hooks = mainCommandHooks();
    switch (index) {
    case 0: runCommandHook(hooks.startRecording); break;
    case 1: runCommandHook(hooks.chooseAndRunRecording); break;
    case 3: CaptureFullScreen(); break;
    case 4:
        // MainWindow is minimized around the capture and set back to the normal state afterwards.
        window->setWindowState(Qt::WindowMinimized);
        CaptureActiveWindow();
        window->setWindowState(Qt::WindowNoState);
        break;
    case 5: BeginRegionCapture(); break;
    case 7:
        // Uses the looser save test, so a 2×50 canvas reaches savePicture rather than the message
        // box.
        if (!hasPictureToSave(window->mainCanvas()->width(), window->mainCanvas()->height())) {
            showMessageBox(window, QStringLiteral("没找到需要保存的图片！"), 64);
            break;
        }
        savePicture(*window);
        break;
    case 8: ClearPicture(); break;
    case 10: runCommandHook(hooks.openPictureProcessor); break;
    // Modal and without a tab, unlike the settings menu items, which open the window modeless on
    // tabs 0 to 2.
    case 12: runCommandHook(hooks.openOptionsWindow, true, std::nullopt); break;
    case 14: showAboutWindow(); break;
    case 15: ExitProgram(); break;
    // Indices 2, 6, 9, 11 and 13 are separators and never get a handler; any other unknown value
    // also lands here.
    default: break; // separators
    }
}

void OnMenuStartRecording() { runCommandHook(mainCommandHooks().startRecording); }
void OnMenuFullScreen() { CaptureFullScreen(); }
void OnMenuWindowCapture() { CaptureActiveWindow(); }
void OnMenuRegionCapture() { BeginRegionCapture(); }
void OnMenuPictureProcessor() { runCommandHook(mainCommandHooks().openPictureProcessor); }

void OnMenuSavePicture()
{
    if (MainWindow* window = mainWindow())
        savePicture(*window);
}

void OnMenuClearPicture() { ClearPicture(); }
void OnMenuAudioOptions() { runCommandHook(mainCommandHooks().audioOptions); }
void OnMenuSaveOptions() { openOptionsModeless(0); }
void OnMenuHotkeyOptions() { openOptionsModeless(1); }
void OnMenuAdvancedOptions() { openOptionsModeless(2); }
void OnMenuAbout() { showAboutWindow(); }
// Connected to MainWindow::activated in installMainCommands, so activating the window runs the
// stopRecording hook.
void OnMainActivated() { runCommandHook(mainCommandHooks().stopRecording); }

void ClearPicture()
{
    MainWindow* window = mainWindow();
    if (!window)
        return;
    Canvas& canvas = *window->mainCanvas();
    if (!hasPictureToClear(canvas.width(), canvas.height()))
        return;
    // Only kMessageOk goes on; any other answer leaves the picture as it is.
    if (showMessageBox(window, QStringLiteral("确定要清除当前的图片吗？"), 33, QStringLiteral("询问")) != kMessageOk)
        return;
    // Back to 2×2, the size that both emptiness tests read as no picture.
    moveControl(canvas, 0, 0, 2, 2);
    canvas.clear();
}

} // namespace vornakel
