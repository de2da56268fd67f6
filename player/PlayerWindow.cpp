#include "player/PlayerWindow.h"

#include "player/PointerArrow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <stdexcept>

namespace vornakel::player {

namespace {

constexpr xcb_keysym_t kEscapeKeysym = 0xff1b;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* p)
{
    return Reply<T>(p, &std::free);
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

const xcb_visualtype_t* findVisual(const xcb_screen_t* screen)
{
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data;
    return nullptr;
}

std::uint8_t bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth)
{
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel;
    return 0;
}

// Nearest source index for each of `view` positions over `source` positions.
std::vector<std::uint32_t> sourceIndices(std::uint32_t source, std::uint32_t view)
{
    std::vector<std::uint32_t> map(view);
    for (std::uint32_t i = 0; i < view; ++i)
        map[i] = std::uint32_t(std::uint64_t(i) * source / view);
    return map;
}

} // namespace

PlayerWindow::PlayerWindow(std::uint16_t width, std::uint16_t height, const std::string& title)
    : width_(width)
    , height_(height)
{
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw std::runtime_error("cannot open the display");
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const xcb_visualtype_t* visual = findVisual(screen);
    depth_ = screen->root_depth;
    if (!visual || bitsPerPixel(setup, depth_) != 32 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00
        || visual->blue_mask != 0xFF) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw std::runtime_error("the display has no 24-bit true colour visual");
    }
    swapBytes_ = setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST;

    const double scale = std::min({1.0, double(screen->width_in_pixels) / width, double(screen->height_in_pixels) / height});
    viewWidth_ = std::uint16_t(std::max(1.0, width * scale));
    viewHeight_ = std::uint16_t(std::max(1.0, height * scale));
    sourceColumn_ = sourceIndices(width, viewWidth_);
    sourceRow_ = sourceIndices(height, viewHeight_);
    pixels_.assign(std::size_t(viewWidth_) * viewHeight_, 0);

    window_ = xcb_generate_id(connection_);
    const std::uint32_t values[] = {screen->black_pixel,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root,
                      std::int16_t((screen->width_in_pixels - viewWidth_) / 2),
                      std::int16_t((screen->height_in_pixels - viewHeight_) / 2), viewWidth_, viewHeight_, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.data());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, internAtom(connection_, "_NET_WM_NAME"),
                        internAtom(connection_, "UTF8_STRING"), 8, std::uint32_t(title.size()), title.data());
    // A fixed size: the recording's pictures have one size.
    std::uint32_t hints[18] = {};
    hints[0] = 16 | 32; // program-specified minimum and maximum size
    hints[5] = hints[7] = viewWidth_;
    hints[6] = hints[8] = viewHeight_;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    deleteWindowAtom_ = internAtom(connection_, "WM_DELETE_WINDOW");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, internAtom(connection_, "WM_PROTOCOLS"),
                        XCB_ATOM_ATOM, 32, 1, &deleteWindowAtom_);
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, 0, nullptr);
    findEscapeKeys();
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
}

PlayerWindow::~PlayerWindow()
{
    if (connection_)
        xcb_disconnect(connection_); // the server frees the window and its GC
}

void PlayerWindow::findEscapeKeys()
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = reply(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, std::uint8_t(count)), nullptr));
    if (!mapping)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int k = 0; k < count; ++k)
        for (int s = 0; s < perKey; ++s)
            if (syms[k * perKey + s] == kEscapeKeysym)
                escapeKeys_.push_back(xcb_keycode_t(setup->min_keycode + k));
}

void PlayerWindow::show(const BmpImage& picture, std::optional<recording::CursorPosition> cursor)
{
    const std::size_t stride = bmpRowStride(width_);
    for (std::size_t y = 0; y < viewHeight_; ++y) {
        // BmpImages store the bottom row first.
        const std::uint8_t* row = picture.data() + kBmpHeaderSize + (height_ - 1 - sourceRow_[y]) * stride;
        std::uint32_t* out = pixels_.data() + y * viewWidth_;
        for (std::size_t x = 0; x < viewWidth_; ++x) {
            const std::uint8_t* p = row + 3 * sourceColumn_[x];
            out[x] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
        }
    }
    if (cursor)
        drawPointerArrow(pixels_, viewWidth_, viewHeight_, int(std::int64_t(cursor->x) * viewWidth_ / width_),
                         int(std::int64_t(cursor->y) * viewHeight_ / height_));
    if (swapBytes_)
        for (auto& p : pixels_)
            p = __builtin_bswap32(p);
    present();
}

void PlayerWindow::present()
{
    const std::size_t rowBytes = std::size_t(viewWidth_) * 4;
    const std::size_t maxRequest = std::size_t(xcb_get_maximum_request_length(connection_)) * 4;
    const std::size_t rowsPerRequest = std::max<std::size_t>(1, (maxRequest - 64) / rowBytes);
    for (std::size_t y = 0; y < viewHeight_; y += rowsPerRequest) {
        const std::size_t rows = std::min(rowsPerRequest, viewHeight_ - y);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, viewWidth_, std::uint16_t(rows), 0,
                      std::int16_t(y), 0, depth_, std::uint32_t(rows * rowBytes),
                      reinterpret_cast<const std::uint8_t*>(pixels_.data() + y * viewWidth_));
    }
    xcb_flush(connection_);
}

bool PlayerWindow::handle(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7F) {
    case XCB_EXPOSE:
        if (reinterpret_cast<const xcb_expose_event_t&>(event).count == 0)
            present();
        return true;
    case XCB_KEY_PRESS: {
        const xcb_keycode_t key = reinterpret_cast<const xcb_key_press_event_t&>(event).detail;
        return std::find(escapeKeys_.begin(), escapeKeys_.end(), key) == escapeKeys_.end();
    }
    case XCB_CLIENT_MESSAGE:
        return reinterpret_cast<const xcb_client_message_event_t&>(event).data.data32[0] != deleteWindowAtom_;
    case XCB_DESTROY_NOTIFY:
        return false;
    default:
        return true;
    }
}

bool PlayerWindow::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const bool goOn = handle(*event);
            std::free(event);
            if (!goOn)
                return false;
        }
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("the connection to the display was lost");
        const auto now = steady_clock::now();
        if (now >= deadline)
            return true;
        const auto wait = std::min<long long>(1000, ceil<milliseconds>(deadline - now).count());
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, int(wait));
    }
}

} // namespace vornakel::player
