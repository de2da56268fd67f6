#pragma once
// System-wide hot keys: keys grabbed on the X root window, each also with NumLock and CapsLock on,
// so that they reach the program whichever window has the focus. A press becomes the hot-key
// message (786) with the registration's id, handed to the hook set for the owning window. While the
// program itself holds the keyboard (an open menu, a grab of its own) the keys reach its windows
// instead of the root; they act there too, and an open menu closes first.
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace vornakel {

inline constexpr unsigned kHotkeyMessage = 786;

// Windows modifier flags, as registration takes them.
inline constexpr int kModAlt = 1;
inline constexpr int kModControl = 2;
inline constexpr int kModShift = 4;
inline constexpr int kModWin = 8;

class GlobalHotkeys {
public:
    // (window, message, first parameter = id, second parameter = modifiers | virtual key << 16)
    using MessageHook = std::function<int(QWidget* window, unsigned message, quintptr wParam, qintptr lParam)>;

    // Its own connection to the display named by DISPLAY (or the given name); events are read
    // through a socket notifier of the running Qt application.
    explicit GlobalHotkeys(const char* displayName = nullptr);
    ~GlobalHotkeys();
    GlobalHotkeys(const GlobalHotkeys&) = delete;
    GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

    // The instance for the UI thread: on Qt's own X connection when Qt runs on X11, else on a
    // connection of its own.
    static GlobalHotkeys& forUiThread();

    bool connected() const;

    // Grabs the key (a Windows virtual-key code, e.g. 0x79 for F10) with the modifiers for window.
    // Returns the hot key's id (> 0), or 0 when there is no display or another client holds the key.
    int registerHotkey(QWidget* window, int modifiers, int virtualKey);
    // Releases the grab; false when no such hot key belongs to the window.
    bool unregisterHotkey(QWidget* window, int id);

    // Hot-key messages of window go to the hook (one hook per window and message).
    void hookMessage(QWidget* window, unsigned message, MessageHook hook);

    // True when a press of this X key code with these X modifier flags is one of the hot keys.
    bool isHotkey(std::uint8_t keycode, std::uint16_t state) const;

    // Handles the hot-key presses that have arrived; the socket notifier calls it too.
    void processPendingEvents();

private:
    struct State;
    struct QtConnection {};
    explicit GlobalHotkeys(QtConnection);
    std::unique_ptr<State> state_;
};

} // namespace vornakel
