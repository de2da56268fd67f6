#pragma once
// Holding the whole keyboard for one of the program's windows (an X keyboard grab): while it is
// held, nothing typed reaches any other window. The hot keys still act; every other key is
// dropped, and a press of Escape is reported.
#include <functional>
#include <memory>

class QWidget;

namespace vornakel {

class KeyboardGrab {
public:
    KeyboardGrab();
    ~KeyboardGrab(); // releases the keyboard
    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;

    // Takes the keyboard for the window, which must be shown. onEscape runs from the event loop
    // after a press of Escape, unless the window is gone by then. Holding it again keeps the grab
    // and takes the new onEscape. False when Qt does not run on X11 or another program keeps the
    // keyboard.
    bool hold(QWidget& window, std::function<void()> onEscape);
    // Lets the keyboard go; nothing happens when it is not held.
    void release();
    bool held() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vornakel
