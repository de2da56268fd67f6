/*
 * Shows lines of text in a white window until TopWindow's wait ends. It opens the server's fixed
 * font and asks for its metrics. The window is sized to the longest line and the line count plus
 * margins, clamped to the screen. A black-on-white graphics context with that font draws each line
 * on its own baseline, and the drawing is handed to waitUntil with no deadline, as the step it
 * repeats while waiting.
 */
#include "player/MessageWindow.h"

#include "player/TopWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vornakel::player {

namespace {

constexpr int kMargin = 16;
constexpr std::size_t kLongestLine = 255; // what one text request carries

struct FontMetrics {
    int width = 6, ascent = 11, descent = 2; // "fixed" when the server cannot tell
};

// Keeps the defaults when there is no reply or the reply gives no positive character width; the
// unique_ptr frees the reply with free, and no error is collected.
FontMetrics queryFont(xcb_connection_t* connection, xcb_font_t font)
{
    FontMetrics metrics;
    const std::unique_ptr<xcb_query_font_reply_t, decltype(&std::free)> info(
        xcb_query_font_reply(connection, xcb_query_font(connection, font), nullptr), &std::free);
    if (info && info->max_bounds.character_width > 0) {
        metrics.width = info->max_bounds.character_width;
        metrics.ascent = info->font_ascent;
        metrics.descent = info->font_descent;
    }
    return metrics;
}

} // namespace

void showMessage(const std::string& title, const std::vector<std::string>& lines)
{
    TopWindow window;
    xcb_connection_t* connection = window.connection();
    const xcb_screen_t& screen = window.screen();
    // "fixed" is the one font every X server has.
    const xcb_font_t font = xcb_generate_id(connection);
    xcb_open_font(connection, font, 5, "fixed");
    const FontMetrics metrics = queryFont(connection, font);

    // Starts at 1 so that an empty list or empty lines still give one character of width; lines
    // over 255 bytes count as 255. With the default width of 6, a 40-character longest line gives
    // 40 * 6 + 32 = 272 pixels.
    std::size_t longest = 1;
    for (const std::string& line : lines)
        longest = std::max(longest, std::min(line.size(), kLongestLine));
    // Adds 2 pixels between lines; with the defaults, 11 + 2 + 2 = 15, so 3 lines need 45 + 32 =
    // 77 pixels.
    const int lineHeight = metrics.ascent + metrics.descent + 2;
    const int width = std::min<int>(screen.width_in_pixels, int(longest) * metrics.width + 2 * kMargin);
    const int height = std::min<int>(screen.height_in_pixels, int(lines.size()) * lineHeight + 2 * kMargin);
    const Placement placement = window.placement(width, height);
    window.create(placement.window, placement.cover, title, screen.white_pixel);

    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen.black_pixel, screen.white_pixel, font};
    xcb_create_gc(connection, gc, window.window(), XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, values);
    const auto draw = [&] {
        int baseline = kMargin + metrics.ascent;
        for (const std::string& line : lines) {
            // Each line is cut to 255 bytes because the text request's length field is one byte.
            xcb_image_text_8(connection, std::uint8_t(std::min(line.size(), kLongestLine)), window.window(), gc,
                             kMargin, std::int16_t(baseline), line.data());
            baseline += lineHeight;
        }
        xcb_flush(connection);
    };
    window.waitUntil(std::chrono::steady_clock::time_point::max(), draw);
}

} // namespace vornakel::player
