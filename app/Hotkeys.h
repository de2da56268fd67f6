#pragma once
// The four global hot keys: F10 full screen, F11 active window, F12 region, F5 stop recording.
#include <QtGlobal>

#include <array>

class QWidget;

namespace vornakel {

class MainWindow;

// Virtual-key codes in the order F10, F11, F12, F5.
inline constexpr std::array<int, 4> kHotkeyVirtualKeys = {0x79, 0x7A, 0x7B, 0x74};

// The ids the four registrations returned, in the order F10, F11, F12, F5 (0: not registered).
extern std::array<int, 4> HotkeyIds;

// Registers the four keys on MainWindow without modifiers and keeps their ids.
void registerMainHotkeys(MainWindow& window);
// Hooks the hot-key message of MainWindow to HotkeyMessageHook.
void hookHotkeyMessage(MainWindow& window);
// Unregisters the four keys, in the order F10, F11, F12, F5.
void unregisterMainHotkeys();

int HotkeyMessageHook(QWidget* window, unsigned message, quintptr wParam, qintptr lParam);
// Calls the command of the hot key whose id is wParam; returns 1.
int DispatchHotkey(QWidget* window, unsigned message, quintptr wParam, qintptr lParam);

} // namespace vornakel
