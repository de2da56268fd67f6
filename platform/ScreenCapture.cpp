/*
 * Grabs rectangles of the X root window as BGRX rows and turns them into BmpImages or caller
 * buffers. The private State holds the connection, the root's pixel layout and an MIT-SHM segment
 * sized for the whole screen. grabNative fills that segment or, when the server refuses it, falls
 * back to a plain GetImage whose reply is kept until the next grab; grab then converts non-BGRX
 * layouts into its own buffer. Every public grab goes through State::grab, so a returned row
 * pointer stays valid only until the next grab on the same instance. Until the constructor has
 * connected and read the root layout, every grab returns nothing.
 */
#include "platform/ScreenCapture.h"

#include "platform/XcbDisplay.h"
#include "platform/core/PixelRows.h"
#include "platform/xcb/RootPixelLayout.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace vornakel {

struct ScreenCapture::State {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    bool shm = false;
    xcb_shm_seg_t segment = 0;
    // -1 until shmget succeeds.
    int shmId = -1;
    std::uint8_t* shmAddress = nullptr;
    // Whole screen at 4 bytes per pixel, e.g. 1920 x 1080 x 4 = 8,294,400 bytes; a grab needing
    // more rows than fit takes plain GetImage.
    std::size_t shmSize = 0;
    std::uint8_t* fallbackReply = nullptr; // malloc'ed reply of the last plain GetImage
    PixelLayout layout;
    // Pixels of other layouts than BGRX are read through it into `converted`.
    std::optional<DisplayPixelReader> reader;
    // Reused across grabs and resized to w * 4 * h bytes each time.
    std::vector<std::uint8_t> converted;

    // The server-side detach needs the open connection, so it is sent before the disconnect; the
    // local shmdt needs none.
    ~State()
    {
        std::free(fallbackReply);
        // Null when the constructor failed; initSharedMemory never ran then, so shmAddress is null
        // too.
        if (connection) {
            if (shm && segment)
                xcb_shm_detach(connection, segment);
            xcb_disconnect(connection);
        }
        if (shmAddress)
            shmdt(shmAddress);
    }

    // Any early return leaves shm false, so every grab uses plain GetImage.
    void initSharedMemory()
    {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_shm_id);
        if (!ext || !ext->present)
            return;
        shmSize = std::size_t(screen->width_in_pixels) * screen->height_in_pixels * 4;
        shmId = shmget(IPC_PRIVATE, shmSize, IPC_CREAT | 0600);
        if (shmId < 0)
            return;
        void* address = shmat(shmId, nullptr, 0);
        // Marked for removal at once: the segment goes away when both sides detach, even on a crash.
        shmctl(shmId, IPC_RMID, nullptr);
        // shmat reports failure as (void*)-1, not nullptr.
        if (address == reinterpret_cast<void*>(-1))
            return;
        shmAddress = static_cast<std::uint8_t*>(address);
        // The segment's pages are made now rather than in the first grab.
        bool populated = false;
#ifdef MADV_POPULATE_WRITE
        // MADV_POPULATE_WRITE faults the pages in writable; where it is missing or fails, the
        // memset touches every page instead.
        populated = ::madvise(shmAddress, shmSize, MADV_POPULATE_WRITE) == 0;
#endif
        if (!populated)
            std::memset(shmAddress, 0, shmSize);
        segment = xcb_generate_id(connection);
        // Checked, so a server that cannot attach the segment reports it here and the capture
        // keeps to plain requests.
        xcb_void_cookie_t cookie = xcb_shm_attach_checked(connection, segment, std::uint32_t(shmId), 0);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            segment = 0;
            return;
        }
        shm = true;
    }

    // Grabs an on-screen rectangle; returns the BGRX rows or nullptr.
    const std::uint8_t* grab(int x, int y, int w, int h, std::size_t& stride)
    {
        // With no reader the layout is already BGRX, and the native rows are returned as they are.
        const std::uint8_t* rows = grabNative(x, y, w, h, stride);
        if (!rows || !reader)
            return rows;
        // Another depth than 24 bits: every pixel is read into BGRX, channels widened to 8 bits.
        const std::size_t bgrxStride = std::size_t(w) * 4;
        converted.resize(bgrxStride * h);
        // Reads native rows stride bytes apart and writes w * 4 bytes per row into converted.
        reader->toBgrx(rows, stride, std::uint32_t(w), std::uint32_t(h), converted.data(), bgrxStride);
        // The caller gets the converted rows' stride, not the server's.
        stride = bgrxStride;
        return converted.data();
    }

    // The rectangle's rows as the server holds them, or nullptr.
    const std::uint8_t* grabNative(int x, int y, int w, int h, std::size_t& stride)
    {
        // Bytes per row for w pixels in the root's layout; both paths read the server's rows with
        // this stride.
        stride = layoutRowBytes(layout, std::uint32_t(w));
        if (shm && stride * h <= shmSize) {
            // All planes (~0u) go into offset 0 of the segment, so every shared-memory grab
            // overwrites the previous one's rows.
            auto cookie = xcb_shm_get_image(connection, screen->root, std::int16_t(x), std::int16_t(y),
                                            std::uint16_t(w), std::uint16_t(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                            segment, 0);
            if (auto* reply = xcb_shm_get_image_reply(connection, cookie, nullptr)) {
                // The reply carries only the image's description; the pixels are already in the
                // segment.
                std::free(reply);
                return shmAddress;
            }
            shm = false; // the server refused shared memory: use plain requests from now on
        }
        // Frees the previous fallback reply, which ends the validity of the pointer returned by
        // the last plain grab.
        std::free(fallbackReply);
        fallbackReply = nullptr;
        auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(x),
                                    std::int16_t(y), std::uint16_t(w), std::uint16_t(h), ~0u);
        auto* reply = xcb_get_image_reply(connection, cookie, nullptr);
        if (!reply)
            return nullptr;
        // A reply shorter than h rows of stride bytes is rejected, so no caller reads past its
        // end.
        if (std::size_t(xcb_get_image_data_length(reply)) < stride * h) {
            std::free(reply);
            return nullptr;
        }
        // Kept until the next grab or destruction, since the returned pointer points into it.
        fallbackReply = reinterpret_cast<std::uint8_t*>(reply);
        return xcb_get_image_data(reply);
    }
};

ScreenCapture::ScreenCapture(const char* displayName) : state_(std::make_unique<State>())
{
    const XcbDisplay display = connectToDisplay(displayName);
    if (!display.connection) {
        problem_ = "no X display answered";
        return;
    }
    // Read before the connection is stored, so the destructor would not close it.
    const RootPixelLayout root = rootPixelLayout(display.connection, *display.screen);
    if (!root.problem.empty()) {
        problem_ = root.problem;
        // The connection is not yet owned by state_, so it is closed here.
        xcb_disconnect(display.connection);
        return;
    }
    state_->connection = display.connection;
    state_->screen = display.screen;
    state_->layout = root.layout;
    // The reader exists only for non-BGRX layouts; grab tests for it to decide on conversion.
    if (!isBgrxLayout(root.layout))
        state_->reader.emplace(root.layout);
    // Last, after screen is set, because the segment is sized from the screen.
    state_->initSharedMemory();
}

ScreenCapture::~ScreenCapture() = default;

bool ScreenCapture::connected() const { return state_->connection != nullptr; }
bool ScreenCapture::usesSharedMemory() const { return state_->shm; }
// The size read at connect time; it does not follow a later resize, which currentSize asks the
// server for.
int ScreenCapture::width() const { return state_->screen ? state_->screen->width_in_pixels : 0; }
int ScreenCapture::height() const { return state_->screen ? state_->screen->height_in_pixels : 0; }

ScreenPoint ScreenCapture::currentSize()
{
    if (!connected())
        return {};
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        state_->connection, xcb_get_geometry(state_->connection, state_->screen->root), nullptr));
    if (!geometry)
        return {};
    // The root window's geometry, which is the screen's current size.
    return {geometry->width, geometry->height};
}

xcb_connection_t* ScreenCapture::connection() const { return state_->connection; }
std::uint32_t ScreenCapture::rootWindow() const { return state_->screen ? state_->screen->root : 0; }

ScreenPoint ScreenCapture::cursorPosition()
{
    if (!connected())
        return {};
    auto* reply = xcb_query_pointer_reply(state_->connection,
                                          xcb_query_pointer(state_->connection, state_->screen->root), nullptr);
    if (!reply)
        return {};
    // Root coordinates; the reply is freed once they are copied.
    ScreenPoint point{reply->root_x, reply->root_y};
    std::free(reply);
    return point;
}

const std::uint8_t* ScreenCapture::grabRawBgrx(int x, int y, int w, int h, std::size_t& stride)
{
    // No clipping: the rectangle goes to the server as given.
    if (!connected() || w <= 0 || h <= 0)
        return nullptr;
    return state_->grab(x, y, w, h, stride);
}

// Uses the size from connect time, not currentSize.
bool ScreenCapture::snapshot(BmpImage& out) { return grabRect(0, 0, width(), height(), out); }

bool ScreenCapture::grabRows(int top, int bottom, BmpImage& picture)
{
    // picture must be a whole-screen BMP: its file size and the width and height at BMP header
    // offsets 18 and 22 are checked, e.g. 1920 and 1080.
    if (!connected() || top < 0 || bottom > height() || top >= bottom
        || picture.size() != bmpFileSize(std::uint32_t(width()), std::uint32_t(height()))
        || readLe32(picture.data() + 18) != std::uint32_t(width()) || readLe32(picture.data() + 22) != std::uint32_t(height()))
        return false;
    std::size_t stride = 0;
    // A full-width band of rows top .. bottom - 1.
    const std::uint8_t* rows = state_->grab(0, top, width(), bottom - top, stride);
    if (!rows)
        return false;
    // Only those rows of picture are overwritten; the rest keep the earlier snapshot.
    bmpRowsFromBgrx(rows, stride, std::uint32_t(top), std::uint32_t(bottom - top), picture);
    return true;
}

bool ScreenCapture::grabRect(int x, int y, int w, int h, BmpImage& out)
{
    if (!connected() || w <= 0 || h <= 0) {
        out.clear();
        return false;
    }
    // The common case, a rectangle on the screen, goes straight from the server's rows into out.
    if (x >= 0 && y >= 0 && x + w <= width() && y + h <= height()) {
        std::size_t stride = 0;
        const std::uint8_t* rows = state_->grab(x, y, w, h, stride);
        if (!rows) {
            out.clear();
            return false;
        }
        bmpFromBgrx(rows, stride, std::uint32_t(w), std::uint32_t(h), out);
        return true;
    }
    // Partly off the screen: the rectangle is built in a BGRX canvas with black margins, then
    // encoded.
    std::vector<std::uint8_t> canvas(std::size_t(w) * h * 4);
    if (!grabRectBgrx(x, y, w, h, canvas.data(), std::size_t(w) * 4)) {
        out.clear();
        return false;
    }
    bmpFromBgrx(canvas.data(), std::size_t(w) * 4, std::uint32_t(w), std::uint32_t(h), out);
    return true;
}

bool ScreenCapture::grabRectBgrx(int x, int y, int w, int h, std::uint8_t* target, std::size_t targetStride)
{
    if (!connected() || w <= 0 || h <= 0)
        return false;
    // Only the part on the screen is asked from the server; the rest is black.
    const int left = std::max(x, 0), top = std::max(y, 0);
    // E.g. x = -10, w = 50 on a 1920-wide screen gives left 0 and right 40.
    const int right = std::min(x + w, width()), bottom = std::min(y + h, height());
    const std::uint8_t* rows = nullptr;
    std::size_t stride = 0;
    if (left < right && top < bottom) {
        rows = state_->grab(left, top, right - left, bottom - top, stride);
        // Fails before target is written, leaving it untouched.
        if (!rows)
            return false;
    }
    // True only when the whole rectangle was on the screen, so no black fill is needed.
    const bool covered = rows && left == x && top == y && right == x + w && bottom == y + h;
    if (!covered) {
        // The fourth byte 0xFF, as in every pixel grabRectBgrx writes.
        constexpr std::uint8_t kBlack[4] = {0, 0, 0, 0xFF};
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                std::memcpy(target + targetStride * row + std::size_t(column) * 4, kBlack, 4);
    }
    if (rows)
        copyBgrxOpaque(rows, stride, target + targetStride * (top - y) + std::size_t(left - x) * 4, targetStride,
                       std::uint32_t(right - left), std::uint32_t(bottom - top));
    return true;
}

ScreenCapture& uiScreenCapture()
{
    // Built on the first call, connecting to the display named by DISPLAY.
    static ScreenCapture capture;
    return capture;
}

} // namespace vornakel
