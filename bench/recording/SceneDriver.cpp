// recording_scene: drives a busy desktop on an absolute schedule, so that a recorder that takes
// CPU from the machine does not slow the scene down (ticks that come late are caught up, not
// shifted). Two parts, run side by side:
//
//   recording_scene lines <seconds>    prints a new line every 50 ms (run it in a terminal: it scrolls)
//   recording_scene desktop <seconds>  on the X screen named by DISPLAY: the pointer moves 40 times
//                                      a second, the background flips colour 5 times a second and
//                                      a window of its own moves twice a second
#include <xcb/xcb.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

timespec addMilliseconds(timespec t, long ms)
{
    t.tv_nsec += (ms % 1000) * 1'000'000;
    t.tv_sec += ms / 1000 + t.tv_nsec / 1'000'000'000;
    t.tv_nsec %= 1'000'000'000;
    return t;
}

// Calls step(tick) for every tick of `period` ms until `seconds` have passed since the start.
template <typename Step>
void onSchedule(int seconds, long period, Step step)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long ticks = seconds * 1000L / period;
    for (long tick = 0; tick < ticks; ++tick) {
        const timespec due = addMilliseconds(start, tick * period);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        step(tick);
    }
}

int lines(int seconds)
{
    onSchedule(seconds, 50, [](long tick) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("line %ld %ld.%09ld the quick brown fox jumps over the lazy dog\n", tick, long(now.tv_sec),
                    long(now.tv_nsec));
        std::fflush(stdout);
    });
    return 0;
}

int desktop(int seconds)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    // A window of its own, unmanaged, so that it moves where it is told at once.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {0x00c0a040, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, std::uint16_t(w / 5), std::uint16_t(h / 4), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(c, window);
    onSchedule(seconds, 25, [&](long tick) {
        xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, std::int16_t(w / 10 + tick * 37 % (w * 3 / 4)),
                         std::int16_t(h / 8 + tick * 23 % (h * 3 / 4)));
        if (tick % 8 == 0) {
            const std::uint32_t colour = tick % 16 == 0 ? 0x00305080 : 0x00806030;
            xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXEL, &colour);
            xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
        }
        if (tick % 20 == 0) {
            const std::uint32_t position[] = {std::uint32_t(w / 2 + tick / 20 % 5 * (w / 20)),
                                              std::uint32_t(h / 3 + tick / 20 % 4 * (h / 16))};
            xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        }
        xcb_flush(c);
    });
    xcb_disconnect(c);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "lines") == 0)
        return lines(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "desktop") == 0)
        return desktop(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s lines|desktop <seconds>\n", argv[0]);
    return 2;
}
