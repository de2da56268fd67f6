#include "platform/KeyboardGrab.h"

#include "platform/GlobalHotkeys.h"
#include "platform/XcbDisplay.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace vornakel {

namespace {

constexpr xcb_keysym_t kEscapeKeysym = 0xff1b;
// A window just mapped may not be viewable yet, and another program may be letting go of the
// keyboard: a few tries, a few milliseconds apart.
constexpr int kGrabAttempts = 50;
constexpr auto kGrabRetryDelay = std::chrono::milliseconds(10);

std::vector<xcb_keycode_t> keycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> keycodes;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return keycodes;
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
            keycodes.push_back(*code);
        std::free(codes);
    }
    xcb_key_symbols_free(symbols);
    return keycodes;
}

} // namespace

struct KeyboardGrab::State : QAbstractNativeEventFilter {
    xcb_connection_t* connection = nullptr; // set while held
    QPointer<QWidget> window;
    std::function<void()> onEscape;
    std::vector<xcb_keycode_t> escapeKeycodes;

    // Every key the grab brings is the program's: the hot keys go on to their handler, Escape is
    // reported, the rest is dropped so that no window of the program below takes it either.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (type == XCB_KEY_RELEASE)
            return true;
        if (GlobalHotkeys::forUiThread().isHotkey(key->detail, key->state))
            return false;
        if (std::find(escapeKeycodes.begin(), escapeKeycodes.end(), key->detail) != escapeKeycodes.end() &&
            window && onEscape)
            // Later: the handler ends the grab, and this runs inside the event dispatch.
            QTimer::singleShot(0, window.data(), onEscape);
        return true;
    }
};

KeyboardGrab::KeyboardGrab() : state_(std::make_unique<State>()) {}

KeyboardGrab::~KeyboardGrab() { release(); }

bool KeyboardGrab::hold(QWidget& window, std::function<void()> onEscape)
{
    State& s = *state_;
    s.onEscape = std::move(onEscape);
    if (s.connection)
        return true;
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || !QCoreApplication::instance())
        return false;
    const auto id = xcb_window_t(window.winId());
    bool grabbed = false;
    for (int attempt = 0; attempt < kGrabAttempts && !grabbed; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kGrabRetryDelay);
        XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
            connection,
            xcb_grab_keyboard(connection, 0, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    if (!grabbed)
        return false;
    s.connection = connection;
    s.window = &window;
    s.escapeKeycodes = keycodesOf(connection, kEscapeKeysym);
    QCoreApplication::instance()->installNativeEventFilter(&s);
    return true;
}

void KeyboardGrab::release()
{
    State& s = *state_;
    if (!s.connection)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(&s);
    xcb_ungrab_keyboard(s.connection, XCB_CURRENT_TIME);
    // At once: the program may go on with long work (saving, a dialog) before it next flushes.
    xcb_flush(s.connection);
    s.connection = nullptr;
    s.window.clear();
    s.onEscape = nullptr;
}

bool KeyboardGrab::held() const { return state_->connection != nullptr; }

} // namespace vornakel
