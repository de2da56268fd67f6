/*
 * Registers system-wide hot keys on X11 by grabbing key combinations on the root window. Each
 * press is delivered to the hook stored for the owning window and kHotkeyMessage. State holds the
 * xcb connection, key-symbol table, registered keys and hooks. It either owns its own connection,
 * read through a socket notifier and drained before the event loop blocks, or shares Qt's
 * connection as a native event filter. registerHotkey turns a Windows virtual key and modifiers
 * into X keycodes and masks, then grabs each combination with every Num Lock and Caps Lock
 * variant.
 */
#include "platform/GlobalHotkeys.h"

#include "platform/XcbDisplay.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace vornakel {

namespace {

constexpr xcb_keysym_t kNumLockKeysym = 0xff7f;

// Windows virtual-key code -> X keysym, for the keys a hot key can use here.
xcb_keysym_t keysymForVirtualKey(int virtualKey)
{
    // Function keys map in order: 0x72 gives 0xffbe + 2. Digits keep their code, and upper-case
    // letters become the lower-case keysym. Anything else gives 0, which registerHotkey refuses.
    if (virtualKey >= 0x70 && virtualKey <= 0x87) // F1..F24
        return xcb_keysym_t(0xffbe + (virtualKey - 0x70));
    if ((virtualKey >= '0' && virtualKey <= '9'))
        return xcb_keysym_t(virtualKey);
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return xcb_keysym_t(virtualKey - 'A' + 'a');
    return 0;
}

std::uint16_t xModifiers(int windowsModifiers)
{
    // Alt maps to Mod1 and the Windows key to Mod4; any other bits in windowsModifiers are
    // dropped.
    std::uint16_t mods = 0;
    if (windowsModifiers & kModAlt)
        mods |= XCB_MOD_MASK_1;
    if (windowsModifiers & kModControl)
        mods |= XCB_MOD_MASK_CONTROL;
    if (windowsModifiers & kModShift)
        mods |= XCB_MOD_MASK_SHIFT;
    if (windowsModifiers & kModWin)
        mods |= XCB_MOD_MASK_4;
    return mods;
}

// An open menu holds the keyboard and the pointer; a hot key closes it, as a click elsewhere
// would, so that the command finds them free.
void closePopupMenus()
{
    // Bounded: a pop-up that refuses to close must not hold the key up for ever.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}

} // namespace

struct GlobalHotkeys::State : QAbstractNativeEventFilter {
    struct KeyGrab {
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
    };
    struct Hotkey {
        const QWidget* window;
        int modifiers;
        int virtualKey;
        std::uint16_t xMods;
        std::vector<xcb_keycode_t> keycodes;
        std::vector<KeyGrab> grabs; // the variants this client holds
    };

    xcb_connection_t* connection = nullptr;
    bool ownsConnection = false;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    // Mod2 until findNumLockMask finds where the modifier map actually places Num Lock.
    std::uint16_t numLockMask = XCB_MOD_MASK_2;
    std::map<int, Hotkey> hotkeys;
    int nextId = 1;
    // Keyed by window and message number; hookMessage for a pair already present replaces the
    // earlier hook.
    std::map<std::pair<const QWidget*, unsigned>, MessageHook> hooks;
    std::unique_ptr<QSocketNotifier> notifier;
    QMetaObject::Connection beforeBlocking;

    ~State() override
    {
        // The notifier and the aboutToBlock hook go first, so no drain can run while the grabs,
        // symbols or connection are being released.
        QObject::disconnect(beforeBlocking);
        notifier.reset();
        if (connection) {
            for (auto& [id, hotkey] : hotkeys)
                ungrab(hotkey);
            xcb_flush(connection);
        }
        if (symbols)
            xcb_key_symbols_free(symbols);
        // A connection borrowed from Qt stays open; on that path the native event filter is
        // removed instead.
        if (connection && ownsConnection)
            xcb_disconnect(connection);
        else if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    void setUp(xcb_connection_t* c, const xcb_screen_t* screen)
    {
        connection = c;
        root = screen->root;
        symbols = xcb_key_symbols_alloc(c);
        // grab and findHotkey rely on numLockMask, so it is looked up as soon as the symbols
        // exist.
        findNumLockMask();
    }

    void findNumLockMask()
    {
        // Every keycode of all eight modifiers is compared with each keycode that carries the Num
        // Lock keysym. The last matching modifier's bit becomes the mask. If either lookup fails,
        // Mod2 stays.
        xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(symbols, kNumLockKeysym);
        auto* reply = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        if (numLock && reply) {
            const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
            const int perModifier = reply->keycodes_per_modifier;
            for (int modifier = 0; modifier < 8; ++modifier)
                for (int k = 0; k < perModifier; ++k)
                    for (const xcb_keycode_t* code = numLock; *code != XCB_NO_SYMBOL; ++code)
                        if (map[modifier * perModifier + k] == *code)
                            numLockMask = std::uint16_t(1u << modifier);
        }
        // free of a null pointer does nothing, so both results are released even when a lookup
        // failed.
        std::free(reply);
        std::free(numLock);
    }

    void ungrab(Hotkey& hotkey)
    {
        for (const KeyGrab& grab : hotkey.grabs)
            xcb_ungrab_key(connection, grab.keycode, root, grab.modifiers);
        hotkey.grabs.clear();
    }

    bool grab(Hotkey& hotkey)
    {
        // X matches a grab only on the exact modifier state, so each combination is grabbed bare
        // and with Num Lock, Caps Lock or both.
        const std::uint16_t locks[] = {0, numLockMask, XCB_MOD_MASK_LOCK, std::uint16_t(numLockMask | XCB_MOD_MASK_LOCK)};
        bool plainGrabbed = false;
        for (xcb_keycode_t keycode : hotkey.keycodes) {
            for (std::uint16_t lock : locks) {
                const std::uint16_t mods = hotkey.xMods | lock;
                // Checking each request costs a round trip, but a combination already held by
                // another client shows up here at once.
                auto cookie = xcb_grab_key_checked(connection, 1, root, mods, keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC);
                if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                    std::free(error); // BadAccess: another client holds this combination
                    continue;
                }
                hotkey.grabs.push_back({keycode, mods});
                if (lock == 0)
                    plainGrabbed = true;
            }
        }
        // Success needs only one keycode whose bare combination was grabbed; lock variants that
        // failed are simply not recorded.
        return plainGrabbed;
    }

    // The id of the hot key that a press of this key code with these modifiers is, or 0.
    int findHotkey(xcb_keycode_t keycode, std::uint16_t state) const
    {
        const std::uint16_t ignored = numLockMask | XCB_MOD_MASK_LOCK;
        // Only the eight modifier bits count, with the lock bits removed. A press made with Caps
        // Lock on therefore matches the bare registration, and pointer-button bits are ignored.
        const std::uint16_t mods = state & 0xff & ~ignored;
        for (const auto& [id, hotkey] : hotkeys)
            if (hotkey.xMods == mods &&
                std::find(hotkey.keycodes.begin(), hotkey.keycodes.end(), keycode) != hotkey.keycodes.end())
                return id;
        return 0;
    }

    // A press of a grabbed key becomes the hot-key message of its owner. It comes on the root
    // window, or on a window of the program while the program holds the keyboard; a press sent by
    // another client to one of our windows is no hot key.
    bool handle(const xcb_generic_event_t* event)
    {
        // The high bit marks an event sent by another client, so it is masked off for the type
        // test and checked on its own below.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (press->event != root && (event->response_type & 0x80))
            return false;
        const int id = findHotkey(press->detail, press->state);
        if (id == 0)
            return false;
        const Hotkey& hotkey = hotkeys.at(id);
        const auto found = hooks.find({hotkey.window, kHotkeyMessage});
        // A matched press is consumed even without a hook, so it never reaches a widget.
        if (found == hooks.end())
            return true;
        // Copies: the hook may unregister keys or replace hooks.
        const MessageHook hook = found->second;
        QWidget* window = const_cast<QWidget*>(hotkey.window);
        // Modifiers go in the low 16 bits and the virtual key above them: modifiers 3 with key
        // 0x41 give 0x410003.
        const qintptr lParam = qintptr(hotkey.modifiers) | (qintptr(hotkey.virtualKey) << 16);
        closePopupMenus();
        hook(window, kHotkeyMessage, quintptr(id), lParam);
        return true;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        return eventType == "xcb_generic_event_t" && handle(static_cast<xcb_generic_event_t*>(message));
    }

    void drain(bool readSocket)
    {
        // Qt's connection is read by Qt itself, and its events reach handle through
        // nativeEventFilter instead.
        if (!connection || !ownsConnection)
            return;
        // With readSocket false, only events already in xcb's queue are taken, with no read from
        // the socket.
        while (xcb_generic_event_t* event = readSocket ? xcb_poll_for_event(connection)
                                                       : xcb_poll_for_queued_event(connection)) {
            handle(event);
            std::free(event);
        }
    }
};

GlobalHotkeys::GlobalHotkeys(const char* displayName) : state_(std::make_unique<State>())
{
    const XcbDisplay display = connectToDisplay(displayName);
    // Without a display the state keeps a null connection, so connected() is false and
    // registerHotkey returns 0.
    if (!display.connection)
        return;
    xcb_connection_t* connection = display.connection;
    state_->ownsConnection = true;
    state_->setUp(connection, display.screen);
    if (QCoreApplication::instance()) {
        State* state = state_.get();
        // The notifier and the aboutToBlock hook need an application; without one, events arrive
        // only through processPendingEvents.
        state->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
        QObject::connect(state->notifier.get(), &QSocketNotifier::activated, [state] { state->drain(true); });
        // Replies read while checking a grab may have brought events along that the socket no longer shows.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            state->beforeBlocking =
                QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [state] { state->drain(false); });
    }
}

GlobalHotkeys::GlobalHotkeys(QtConnection) : state_(std::make_unique<State>())
{
    // Qt's own xcb connection is borrowed when the application runs on X11; otherwise the state
    // stays unconnected.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // Qt's connection serves the default screen, the first one here.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x11->connection()));
    if (!it.rem)
        return;
    state_->setUp(x11->connection(), it.data);
    // Installed as a filter, it sees Qt's events before Qt dispatches them, so a consumed press
    // stops there.
    QCoreApplication::instance()->installNativeEventFilter(state_.get());
}

GlobalHotkeys::~GlobalHotkeys() = default;

GlobalHotkeys& GlobalHotkeys::forUiThread()
{
    // Built once on first use and never deleted. It uses Qt's connection when one exists, and
    // otherwise an instance from the default constructor.
    static GlobalHotkeys* instance = [] {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return (x11 && x11->connection()) ? new GlobalHotkeys(QtConnection{}) : new GlobalHotkeys();
    }();
    return *instance;
}

bool GlobalHotkeys::connected() const { return state_->connection != nullptr; }

int GlobalHotkeys::registerHotkey(QWidget* window, int modifiers, int virtualKey)
{
    State& s = *state_;
    const xcb_keysym_t keysym = keysymForVirtualKey(virtualKey);
    if (!s.connection || keysym == 0)
        return 0;
    // When no key produces the keysym, keycodes stays empty; grab then succeeds nowhere and
    // registration returns 0.
    State::Hotkey hotkey{window, modifiers, virtualKey, xModifiers(modifiers), {}, {}};
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(s.symbols, keysym)) {
        for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
            hotkey.keycodes.push_back(*code);
        std::free(codes);
    }
    // A failed registration releases any lock variants it did obtain, and flushes so the server
    // sees the ungrabs now.
    if (!s.grab(hotkey)) {
        s.ungrab(hotkey);
        xcb_flush(s.connection);
        return 0;
    }
    // Ids start at 1 and are never reused, so 0 can stand for failure.
    const int id = s.nextId++;
    s.hotkeys.emplace(id, std::move(hotkey));
    return id;
}

bool GlobalHotkeys::unregisterHotkey(QWidget* window, int id)
{
    State& s = *state_;
    const auto found = s.hotkeys.find(id);
    // A hot key can be unregistered only by the window that registered it.
    if (found == s.hotkeys.end() || found->second.window != window)
        return false;
    s.ungrab(found->second);
    s.hotkeys.erase(found);
    xcb_flush(s.connection);
    return true;
}

void GlobalHotkeys::hookMessage(QWidget* window, unsigned message, MessageHook hook)
{
    state_->hooks[{window, message}] = std::move(hook);
}

bool GlobalHotkeys::isHotkey(std::uint8_t keycode, std::uint16_t state) const
{
    // Applies the same lock-insensitive matching that handle uses to a key press.
    return state_->findHotkey(keycode, state) != 0;
}

// Reads the socket as well as xcb's queue; on Qt's connection it does nothing.
void GlobalHotkeys::processPendingEvents() { state_->drain(true); }

} // namespace vornakel
