#include "platform/ScreenChanges.h"

#include "platform/XcbDisplay.h"

#include <algorithm>
#include <climits>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace vornakel {

struct ScreenChanges::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int width = 0;
    int height = 0;
    xcb_damage_damage_t damage = 0;
    std::uint8_t damageNotify = 0;
    int top = INT_MAX;
    int bottom = INT_MIN;
    bool resized = false;

    void startDamage()
    {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_damage_id);
        if (!ext || !ext->present)
            return;
        // The server expects each client to agree on a version before the first use.
        std::free(xcb_xfixes_query_version_reply(
            connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        const XcbReply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
            connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        if (!version)
            return;
        const xcb_damage_damage_t id = xcb_generate_id(connection);
        // Every rectangle drawn on the root or any window in it, as it is drawn.
        if (XcbReply<xcb_generic_error_t> error(xcb_request_check(
                connection, xcb_damage_create_checked(connection, id, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)));
            error)
            return;
        damage = id;
        damageNotify = ext->first_event + XCB_DAMAGE_NOTIFY;
    }

    void take(xcb_generic_event_t* event)
    {
        const std::uint8_t type = event->response_type & 0x7F;
        if (damage && type == damageNotify) {
            const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            top = std::min(top, int(notify->area.y));
            bottom = std::max(bottom, int(notify->area.y) + int(notify->area.height));
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (notify->window == root && (notify->width != width || notify->height != height))
                resized = true;
        }
        // Anything else (errors of failed grabs among them) is of no interest here.
        std::free(event);
    }

    void takeAll()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            take(event);
    }
};

ScreenChanges::ScreenChanges(ScreenCapture& capture) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.connection = capture.connection();
    if (!s.connection)
        return;
    s.root = capture.rootWindow();
    s.width = capture.width();
    s.height = capture.height();
    // A change of the screen's size arrives as the root window's ConfigureNotify.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(s.connection, s.root, XCB_CW_EVENT_MASK, &mask);
    s.startDamage();
    xcb_flush(s.connection);
}

ScreenChanges::~ScreenChanges()
{
    if (state_->connection && state_->damage) {
        xcb_damage_destroy(state_->connection, state_->damage);
        xcb_flush(state_->connection);
    }
}

bool ScreenChanges::tracksDrawing() const { return state_->damage != 0; }

RowBand ScreenChanges::takeChangedRows()
{
    State& s = *state_;
    if (!s.connection)
        return {};
    s.takeAll();
    const RowBand band{std::max(s.top, 0), std::min(s.bottom, s.height)};
    if (s.top <= s.bottom) {
        // The server keeps the damaged area too; it is not needed and would only grow.
        xcb_damage_subtract(s.connection, s.damage, XCB_NONE, XCB_NONE);
        xcb_flush(s.connection);
    }
    s.top = INT_MAX;
    s.bottom = INT_MIN;
    return band.empty() ? RowBand{} : band;
}

bool ScreenChanges::screenResized()
{
    if (state_->connection)
        state_->takeAll();
    return state_->resized;
}

void ScreenChanges::waitForChange(std::chrono::milliseconds timeout)
{
    State& s = *state_;
    if (!s.connection)
        return;
    // Events already read from the socket (behind a reply) would not wake poll().
    if (xcb_generic_event_t* event = xcb_poll_for_queued_event(s.connection)) {
        s.take(event);
        return;
    }
    pollfd descriptor{xcb_get_file_descriptor(s.connection), POLLIN, 0};
    ::poll(&descriptor, 1, int(timeout.count()));
}

} // namespace vornakel
