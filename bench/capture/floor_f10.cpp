// The floor for F10's work in one process: the whole screen grabbed through MIT-SHM, encoded by
// TurboJPEG straight from the grabbed BGRX pixels (quality 75, 4:2:0, as the program's JPEG) and
// written to a file. No canvas, no "temp.bmp", no second pass over the pixels.
//
//   floor_f10 FILE [REPEATS]     (DISPLAY names the screen)
//
// Prints floor_ms for the first shot and floor_again_ms for each further one, in milliseconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <turbojpeg.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int fail(const char* what)
{
    std::fprintf(stderr, "floor_f10: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
        return fail("usage: floor_f10 FILE [REPEATS]");
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 1;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return fail("cannot open the display");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return fail("no shared memory");
    auto* pixels = static_cast<unsigned char*>(shmat(id, nullptr, 0));
    shmctl(id, IPC_RMID, nullptr);
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    xcb_shm_attach(connection, segment, std::uint32_t(id), 0);
    tjhandle encoder = tjInitCompress();
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
            connection,
            xcb_shm_get_image(connection, screen->root, 0, 0, std::uint16_t(width), std::uint16_t(height), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
            nullptr);
        if (!reply)
            return fail("the grab failed");
        std::free(reply);
        unsigned char* jpeg = nullptr;
        unsigned long jpegSize = 0;
        if (tjCompress2(encoder, pixels, width, width * 4, height, TJPF_BGRX, &jpeg, &jpegSize, TJSAMP_420, 75, 0) != 0)
            return fail(tjGetErrorStr2(encoder));
        std::FILE* out = std::fopen(argv[1], "wb");
        if (!out || std::fwrite(jpeg, 1, jpegSize, out) != jpegSize || std::fclose(out) != 0)
            return fail("cannot write the file");
        tjFree(jpeg);
        std::printf("%s=%.2f\n", i == 0 ? "floor_ms" : "floor_again_ms", millisecondsSince(start));
    }
    tjDestroy(encoder);
    xcb_shm_detach(connection, segment);
    shmdt(pixels);
    xcb_disconnect(connection);
    return 0;
}
