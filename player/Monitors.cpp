/*
 * Asks the X server for the Xinerama screen list by sending the extension's QueryScreens request
 * through xcb's raw request interface, then reads the reply as bytes. The header gives the number
 * of extra 4-byte words and the screen count, and 8-byte screen records follow the 32-byte header.
 * An absent extension, a failed request or a count that does not fit gives an empty list.
 */
#include "player/Monitors.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/uio.h>
#include <xcb/xcbext.h>

namespace vornakel::player {

namespace {

xcb_extension_t xineramaExtension = {"XINERAMA", 0};
constexpr std::uint8_t kQueryScreens = 5;
constexpr std::size_t kReplyHeader = 32;
constexpr std::size_t kScreenInfo = 8; // x, y (signed 16 bits), width, height (16 bits)

} // namespace

std::vector<Area> xineramaMonitors(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(connection, &xineramaExtension);
    if (!present || !present->present)
        return {};
    // QueryScreens has no fields of its own: the request is its 4-byte header, filled in by xcb.
    std::uint8_t request[4] = {};
    // xcb_send_request may use the two iovec entries before the ones it is given, so the request
    // sits in parts[2] and parts + 2 is passed.
    iovec parts[4] = {};
    parts[2].iov_base = request;
    parts[2].iov_len = sizeof request;
    // Two parts, the request in parts[2] and an empty parts[3], and isvoid 0 because a reply is
    // awaited.
    const xcb_protocol_request_t protocol = {2, &xineramaExtension, kQueryScreens, 0};
    const unsigned int sequence = xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    xcb_generic_error_t* error = nullptr;
    const std::unique_ptr<std::uint8_t, decltype(&std::free)> reply(
        static_cast<std::uint8_t*>(xcb_wait_for_reply(connection, sequence, &error)), &std::free);
    // Any error is discarded; only a null reply counts as failure.
    std::free(error);
    if (!reply)
        return {};
    std::uint32_t extraWords = 0, count = 0;
    std::memcpy(&extraWords, reply.get() + 4, 4);
    std::memcpy(&count, reply.get() + 8, 4);
    // Trust no more screens than the reply holds.
    if (count > extraWords * 4 / kScreenInfo)
        return {};
    std::vector<Area> monitors;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* info = reply.get() + kReplyHeader + i * kScreenInfo;
        std::int16_t x, y;
        std::uint16_t width, height;
        std::memcpy(&x, info, 2);
        std::memcpy(&y, info + 2, 2);
        std::memcpy(&width, info + 4, 2);
        std::memcpy(&height, info + 6, 2);
        // Screens of zero width or height are left out.
        if (width > 0 && height > 0)
            monitors.push_back({x, y, width, height});
    }
    return monitors;
}

} // namespace vornakel::player
