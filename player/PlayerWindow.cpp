#include "player/PlayerWindow.h"

#include "player/PointerArrow.h"

#include <algorithm>
#include <stdexcept>

namespace vornakel::player {

namespace {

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
    xcb_connection_t* connection = window_.connection();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t& screen = window_.screen();
    const xcb_visualtype_t* visual = findVisual(&screen);
    depth_ = screen.root_depth;
    if (!visual || bitsPerPixel(setup, depth_) != 32 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00
        || visual->blue_mask != 0xFF)
        throw std::runtime_error("the display has no 24-bit true colour visual");
    swapBytes_ = setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST;

    const std::uint16_t screenWidth = screen.width_in_pixels, screenHeight = screen.height_in_pixels;
    const double scale = std::min({1.0, double(screenWidth) / width, double(screenHeight) / height});
    viewWidth_ = std::uint16_t(std::max(1.0, width * scale));
    viewHeight_ = std::uint16_t(std::max(1.0, height * scale));
    sourceColumn_ = sourceIndices(width, viewWidth_);
    sourceRow_ = sourceIndices(height, viewHeight_);
    pixels_.assign(std::size_t(viewWidth_) * viewHeight_, 0);

    // A framed window as wide or as high as the screen would lose its edge rows to the frame.
    const bool fullScreen = viewWidth_ >= screenWidth || viewHeight_ >= screenHeight;
    if (fullScreen) {
        viewX_ = std::int16_t((screenWidth - viewWidth_) / 2);
        viewY_ = std::int16_t((screenHeight - viewHeight_) / 2);
    }
    window_.create(fullScreen ? screenWidth : viewWidth_, fullScreen ? screenHeight : viewHeight_, fullScreen,
                   title, screen.black_pixel);
    gc_ = xcb_generate_id(connection);
    xcb_create_gc(connection, gc_, window_.window(), 0, nullptr);
    xcb_flush(connection);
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
    xcb_connection_t* connection = window_.connection();
    const std::size_t rowBytes = std::size_t(viewWidth_) * 4;
    const std::size_t maxRequest = std::size_t(xcb_get_maximum_request_length(connection)) * 4;
    const std::size_t rowsPerRequest = std::max<std::size_t>(1, (maxRequest - 64) / rowBytes);
    for (std::size_t y = 0; y < viewHeight_; y += rowsPerRequest) {
        const std::size_t rows = std::min(rowsPerRequest, viewHeight_ - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window_.window(), gc_, viewWidth_, std::uint16_t(rows),
                      viewX_, std::int16_t(viewY_ + y), 0, depth_, std::uint32_t(rows * rowBytes),
                      reinterpret_cast<const std::uint8_t*>(pixels_.data() + y * viewWidth_));
    }
    xcb_flush(connection);
}

bool PlayerWindow::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    return window_.waitUntil(deadline, [this] { present(); });
}

} // namespace vornakel::player
