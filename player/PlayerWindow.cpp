/*
 * Opens the player's window and turns each recorded BMP picture into display pixels. The
 * constructor rejects screens whose root layout has a problem and takes a placement from
 * TopWindow. It precomputes nearest source rows and columns for the view size, and adds a
 * DisplayPixelWriter and a second buffer when the layout is not BGRX. show scales a picture into
 * 0x00RRGGBB pixels, draws the pointer and converts the pixels when needed. present then sends the
 * chosen buffer in as many PutImage requests as the server's request limit requires, and waitUntil
 * reuses present to repaint while it waits.
 */
#include "player/PlayerWindow.h"

#include "player/PointerArrow.h"
#include "platform/xcb/RootPixelLayout.h"

#include <algorithm>
#include <stdexcept>

namespace vornakel::player {

namespace {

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
    const xcb_screen_t& screen = window_.screen();
    const RootPixelLayout root = rootPixelLayout(connection, screen);
    if (!root.problem.empty())
        throw std::runtime_error(root.problem);
    // Narrowed once here because PutImage takes the depth as a byte.
    depth_ = std::uint8_t(root.depth);

    const Placement placement = window_.placement(width, height);
    viewWidth_ = std::uint16_t(placement.view.width);
    viewHeight_ = std::uint16_t(placement.view.height);
    viewX_ = std::int16_t(placement.view.x);
    viewY_ = std::int16_t(placement.view.y);
    sourceColumn_ = sourceIndices(width, viewWidth_);
    sourceRow_ = sourceIndices(height, viewHeight_);
    pixels_.assign(std::size_t(viewWidth_) * viewHeight_, 0);
    // present steps through whichever buffer it sends by rowBytes_, so it must fit pixels_ on the
    // BGRX path as well.
    rowBytes_ = layoutRowBytes(root.layout, viewWidth_);
    if (!isBgrxLayout(root.layout)) {
        // Other depths than 24 bits: each shown picture is written out in the display's own pixels.
        writer_.emplace(root.layout);
        displayRows_.assign(rowBytes_ * viewHeight_, 0);
    }

    window_.create(placement.window, placement.cover, title, screen.black_pixel, placement.edgeMonitors);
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
            // BMP pixels are blue, green, red, so blue lands in the low byte and red in bits 16 to
            // 23.
            out[x] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
        }
    }
    if (cursor)
        drawPointerArrow(pixels_, viewWidth_, viewHeight_, int(std::int64_t(cursor->x) * viewWidth_ / width_),
                         int(std::int64_t(cursor->y) * viewHeight_ / height_));
    if (writer_)
        for (std::size_t y = 0; y < viewHeight_; ++y)
            writer_->fromXrgb(pixels_.data() + y * viewWidth_, viewWidth_, displayRows_.data() + y * rowBytes_);
    present();
}

void PlayerWindow::present()
{
    xcb_connection_t* connection = window_.connection();
    const std::uint8_t* image =
        writer_ ? displayRows_.data() : reinterpret_cast<const std::uint8_t*>(pixels_.data());
    const std::size_t maxRequest = std::size_t(xcb_get_maximum_request_length(connection)) * 4;
    // The limit is in 4-byte units, and 64 bytes are left for the request header. A limit of 65535
    // words is 262140 bytes; with 5120-byte rows that allows (262140 - 64) / 5120 = 51 rows. At
    // least one row goes in each request.
    const std::size_t rowsPerRequest = std::max<std::size_t>(1, (maxRequest - 64) / rowBytes_);
    for (std::size_t y = 0; y < viewHeight_; y += rowsPerRequest) {
        const std::size_t rows = std::min(rowsPerRequest, viewHeight_ - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window_.window(), gc_, viewWidth_, std::uint16_t(rows),
                      viewX_, std::int16_t(viewY_ + y), 0, depth_, std::uint32_t(rows * rowBytes_),
                      image + y * rowBytes_);
    }
    xcb_flush(connection);
}

bool PlayerWindow::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    // Repaints the last picture from the buffers that show filled, without rescaling it.
    return window_.waitUntil(deadline, [this] { present(); });
}

} // namespace vornakel::player
