/*
 * Registers four global hot keys on MainWindow and turns each hot-key message into a command by
 * matching its id against the ids kept at registration. registerMainHotkeys must run before
 * DispatchHotkey can match anything, and unregisterMainHotkeys reuses the window stored then.
 */
#include "app/Hotkeys.h"

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "app/RegionCapture.h"
#include "app/ScreenCaptures.h"
#include "platform/GlobalHotkeys.h"

namespace vornakel {

std::array<int, 4> HotkeyIds = {0, 0, 0, 0};

namespace {
// The window the keys were registered on; unregistration names it again.
QWidget* hotkeyWindow = nullptr;
} // namespace

void registerMainHotkeys(MainWindow& window)
{
    hotkeyWindow = &window;
    // Index i means the same key in kHotkeyVirtualKeys and HotkeyIds, so HotkeyIds[1] holds the id
    // returned for 0x7A.
    for (std::size_t i = 0; i < kHotkeyVirtualKeys.size(); ++i)
        HotkeyIds[i] = GlobalHotkeys::forUiThread().registerHotkey(&window, 0, kHotkeyVirtualKeys[i]);
}

void hookHotkeyMessage(MainWindow& window)
{
    GlobalHotkeys::forUiThread().hookMessage(&window, kHotkeyMessage, HotkeyMessageHook);
}

void unregisterMainHotkeys()
{
    for (int id : HotkeyIds)
        GlobalHotkeys::forUiThread().unregisterHotkey(hotkeyWindow, id);
}

int HotkeyMessageHook(QWidget* window, unsigned message, quintptr wParam, qintptr lParam)
{
    return DispatchHotkey(window, message, wParam, lParam);
}

int DispatchHotkey(QWidget*, unsigned, quintptr wParam, qintptr)
{
    const auto id = qintptr(wParam);
    // The id arrives in wParam; an id that is not in HotkeyIds runs nothing, and 1 is still
    // returned.
    if (id == HotkeyIds[0])
        CaptureFullScreen();
    else if (id == HotkeyIds[1])
        CaptureActiveWindow();
    else if (id == HotkeyIds[2])
        BeginRegionCapture();
    else if (id == HotkeyIds[3])
        runCommandHook(mainCommandHooks().stopRecording);
    return 1;
}

} // namespace vornakel
