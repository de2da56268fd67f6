/*
 * Opens its own X connection through XCB and creates one top-level window whose size the window
 * manager is asked to keep fixed. It also sets the names, class, process, host and close protocol
 * that window managers read. create must run before waitUntil, because the window, the
 * WM_DELETE_WINDOW atom and the Escape keycodes that events are compared against are all filled in
 * there. waitUntil drains queued events into handle, which redraws on the last expose and reports
 * whether playing goes on, then sleeps in poll on the connection's descriptor until the deadline.
 */
#include "player/TopWindow.h"

#include "player/Monitors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace vornakel::player {

namespace {

// findEscapeKeys compares this against every keysym of every keycode, so any key bound to it at
// any level ends playing.
constexpr xcb_keysym_t kEscapeKeysym = 0xff1b;
// Instance and class name, as WM_CLASS holds them.
constexpr char kWindowClass[] = "vornakel-player\0Vornakel";

template <typename T>
std::unique_ptr<T, decltype(&std::free)> reply(T* p)
{
    // XCB replies must be released with free(), so each reply is freed on every return path; a
    // null reply stays null and tests false.
    return {p, &std::free};
}

// The code points of a file name: UTF-8 where it is valid, U+FFFD for each byte where not.
std::vector<char32_t> codePoints(const std::string& text)
{
    std::vector<char32_t> points;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3
        // and 11110xxx gives 4; a stray continuation byte or 0xF8..0xFF gives 0, which is never
        // valid.
        const int length = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 0;
        // The lead byte keeps only its payload bits: for length 2 the mask is 0x7F >> 2 = 0x1F.
        char32_t point = length == 1 ? *p : length == 0 ? 0 : *p & (0x7F >> length);
        bool valid = length != 0 && end - p >= length;
        // Stops at the first byte that is not 10xxxxxx. For example, C3 A9 gives 0x03 << 6 | 0x29
        // = 0xE9.
        for (int i = 1; valid && i < length; ++i) {
            valid = (p[i] & 0xC0) == 0x80;
            point = point << 6 | (p[i] & 0x3F);
        }
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 AF decodes
        // to 0x2F, which is below 0x80, so it yields U+FFFD, and AF on its own then yields a
        // second one.
        valid = valid && point >= kSmallest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        points.push_back(valid ? point : U'\uFFFD');
        // An invalid sequence consumes only one byte, so a truncated E2 82 at the end gives one
        // U+FFFD per byte and decoding resynchronises on the next lead byte.
        p += valid ? length : 1;
    }
    return points;
}

// The input comes from codePoints: at most U+10FFFF and no surrogates, so four bytes is the
// longest form; 0xE9 becomes C3 A9.
std::string utf8(const std::vector<char32_t>& points)
{
    std::string out;
    for (const char32_t c : points) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// WM_NAME's STRING type is Latin-1: characters beyond it become '?'.
std::string latin1(const std::vector<char32_t>& points)
{
    std::string out;
    for (const char32_t c : points)
        out += c <= 0xFF && c != 0 ? char(c) : '?';
    return out;
}

} // namespace

TopWindow::TopWindow()
{
    // A null display name makes XCB use the DISPLAY environment variable; the screen number is not
    // asked for, and the first root is used below.
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
        // XCB hands back a connection object even when connecting fails, and that object must
        // still be released.
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw std::runtime_error("cannot open the display");
    }
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
}

TopWindow::~TopWindow()
{
    if (connection_)
        xcb_disconnect(connection_); // the server frees the window and everything made for it
}

// Interns the name, creating the atom when it is absent, with one round trip per call; a failed
// reply gives XCB_ATOM_NONE.
xcb_atom_t TopWindow::atom(const char* name) const
{
    auto r = reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Placement TopWindow::placement(int width, int height) const
{
    int pointerX = 0, pointerY = 0;
    // When the pointer query fails, the pointer counts as being at 0,0.
    if (auto pointer = reply(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, screen_->root), nullptr))) {
        pointerX = pointer->root_x;
        pointerY = pointer->root_y;
    }
    const Area desktop{0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
    return placePlayer(width, height, desktop, xineramaMonitors(connection_), pointerX, pointerY);
}

void TopWindow::create(const Area& area, Cover cover, const std::string& title, std::uint32_t background,
                       const std::array<int, 4>& edgeMonitors)
{
    window_ = xcb_generate_id(connection_);
    // Values follow the order of their mask bits, back pixel before event mask. Structure notify
    // brings the destroy event that handle treats as closing.
    const std::uint32_t values[] = {background,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, std::int16_t(area.x),
                      std::int16_t(area.y), std::uint16_t(area.width), std::uint16_t(area.height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // A fixed size at the place chosen: the window shows pictures or text of one size, on the
    // monitor it was meant for.
    std::uint32_t hints[18] = {};
    hints[0] = 1 | 4 | 16 | 32; // user- and program-specified position, minimum and maximum size
    hints[1] = std::uint32_t(area.x);
    hints[2] = std::uint32_t(area.y);
    // Minimum and maximum (words 5 to 8 of WM_SIZE_HINTS) both equal the area, so the window
    // manager has no room to resize it.
    hints[5] = hints[7] = std::uint32_t(area.width);
    hints[6] = hints[8] = std::uint32_t(area.height);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // Names, class and protocols are set before mapping, when window managers read them.
    setProperties(title);
    const xcb_atom_t fullScreenMonitors = atom("_NET_WM_FULLSCREEN_MONITORS");
    // Desktop cover uses full screen only when the window manager lists
    // _NET_WM_FULLSCREEN_MONITORS; otherwise the frameless branch below places the window.
    const bool acrossMonitors = cover == Cover::Desktop && windowManagerSupports(fullScreenMonitors);
    if (cover == Cover::Monitor || acrossMonitors) {
        // setState replaces the whole _NET_WM_STATE property, so each branch sets exactly one
        // state.
        setState("_NET_WM_STATE_FULLSCREEN");
    } else if (cover == Cover::Desktop) {
        // Motif's hints, flags = decorations given, decorations = none.
        const std::uint32_t motif[5] = {2, 0, 0, 0, 0};
        const xcb_atom_t motifHints = atom("_MOTIF_WM_HINTS");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, motifHints, motifHints, 32, 5, motif);
        setState("_NET_WM_STATE_ABOVE");
    }
    // The keyboard mapping is read once here; handle uses only this list.
    findEscapeKeys();
    xcb_map_window(connection_, window_);
    if (acrossMonitors) {
        // Sent only after mapping, and to the root with the substructure masks, so that the window
        // manager receives it; the four words are the monitor indices for top, bottom, left and
        // right.
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = fullScreenMonitors;
        for (int i = 0; i < 4; ++i)
            message.data.data32[i] = std::uint32_t(edgeMonitors[std::size_t(i)]);
        message.data.data32[4] = 1; // from a normal application
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection_);
}

bool TopWindow::windowManagerSupports(xcb_atom_t hint) const
{
    // Reads up to 4096 atoms of the root's _NET_SUPPORTED; an absent property, or one not of
    // 32-bit format, counts as unsupported.
    auto supported = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, screen_->root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    if (!supported || supported->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    // The value length is in bytes, four to an atom.
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, atoms + count, hint) != atoms + count;
}

void TopWindow::setState(const char* state)
{
    const xcb_atom_t value = atom(state);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                        &value);
}

void TopWindow::setProperties(const std::string& title)
{
    // Each property replaces any earlier value, and count is in units of format. For WM_CLASS,
    // sizeof kWindowClass also sends the final NUL, so both the instance and the class name end in
    // one.
    const auto set = [this](xcb_atom_t property, xcb_atom_t type, std::uint8_t format, std::size_t count,
                            const void* data) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, property, type, format,
                            std::uint32_t(count), data);
    };
    // Both names come from one decoding, so an invalid byte appears as U+FFFD in the UTF-8 name
    // and as '?' in the Latin-1 one.
    const std::vector<char32_t> points = codePoints(title);
    const std::string name = utf8(points), latinName = latin1(points);
    set(atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, name.size(), name.data());
    set(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, latinName.size(), latinName.data());
    set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kWindowClass, kWindowClass);
    const std::uint32_t pid = std::uint32_t(::getpid());
    set(atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    // The buffer is zeroed and gethostname may fill all but its last byte, so the name stays
    // terminated even when it is cut short.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) // _NET_WM_PID counts only together with the host
        set(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::strlen(host), host);
    // Kept for handle, which compares client messages against it.
    deleteWindowAtom_ = atom("WM_DELETE_WINDOW");
    set(atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &deleteWindowAtom_);
}

void TopWindow::findEscapeKeys()
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = reply(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, std::uint8_t(count)), nullptr));
    // Without a mapping no key counts as Escape, and only a close request or a destroyed window
    // ends waiting.
    if (!mapping)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    // The keysyms lie perKey to a keycode, so keycode min_keycode + k starts at index k * perKey.
    for (int k = 0; k < count; ++k)
        for (int s = 0; s < perKey; ++s)
            if (syms[k * perKey + s] == kEscapeKeysym)
                escapeKeys_.push_back(xcb_keycode_t(setup->min_keycode + k));
}

bool TopWindow::handle(const xcb_generic_event_t& event, const std::function<void()>& redraw)
{
    // The high bit marks events sent by another client; masking it off handles them like server
    // events.
    switch (event.response_type & 0x7F) {
    case XCB_EXPOSE:
        // Count 0 marks the last expose of a series, so one redraw covers all of its rectangles.
        if (reinterpret_cast<const xcb_expose_event_t&>(event).count == 0)
            redraw();
        return true;
    case XCB_KEY_PRESS: {
        const xcb_keycode_t key = reinterpret_cast<const xcb_key_press_event_t&>(event).detail;
        return std::find(escapeKeys_.begin(), escapeKeys_.end(), key) == escapeKeys_.end();
    }
    case XCB_CLIENT_MESSAGE:
        // Any client message whose first word is WM_DELETE_WINDOW ends the wait.
        return reinterpret_cast<const xcb_client_message_event_t&>(event).data.data32[0] != deleteWindowAtom_;
    case XCB_DESTROY_NOTIFY:
        return false;
    default:
        return true;
    }
}

bool TopWindow::waitUntil(std::chrono::steady_clock::time_point deadline, const std::function<void()>& redraw)
{
    using namespace std::chrono;
    for (;;) {
        // Queued events are drained without blocking; each event is freed before a possible
        // return.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const bool goOn = handle(*event, redraw);
            std::free(event);
            if (!goOn)
                return false;
        }
        // Checked after draining, because a broken connection delivers no more events and poll
        // would keep waking.
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("the connection to the display was lost");
        const auto now = steady_clock::now();
        if (now >= deadline)
            return true;
        // Rounded up, so a deadline 2.3 ms away waits 3 ms instead of waking early, and capped at
        // one second. The result of poll is not needed, since the loop checks events and the clock
        // again either way.
        const auto wait = std::min<long long>(1000, ceil<milliseconds>(deadline - now).count());
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, int(wait));
    }
}

} // namespace vornakel::player
