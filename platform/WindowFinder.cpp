/*
 * Finds another program's top-level X11 window by WM_CLASS and title, and sets WM_CLASS on the
 * program's own windows. findWindow opens a separate xcb connection and builds a Search on it,
 * which interns its atoms once. It tries the window manager's _NET_CLIENT_LIST first, then walks
 * the window tree from the root. Both paths hand a batch of windows to firstMatch, which fetches
 * the class and title properties of the whole batch before deciding. setWindowClass writes through
 * Qt's own connection instead.
 */
#include "platform/WindowFinder.h"

#include "platform/X11Text.h"
#include "platform/XcbDisplay.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vornakel {

namespace {

// Wraps a raw xcb reply so it is freed at scope end; T is deduced from the pointer.
template <typename T> XcbReply<T> own(T* reply) { return XcbReply<T>(reply); }

class Search {
public:
    Search(xcb_connection_t* connection, const std::string& windowClass, const std::string& title)
        : connection_(connection), windowClass_(windowClass), title_(title)
    {
        netWmName_ = internAtom(connection, "_NET_WM_NAME");
        utf8String_ = internAtom(connection, "UTF8_STRING");
        clientList_ = internAtom(connection, "_NET_CLIENT_LIST");
        compoundText_ = internAtom(connection, "COMPOUND_TEXT");
    }

    std::uint32_t inClientList(xcb_window_t root)
    {
        // Gives 0 when the atom does not exist on the server, so findWindow falls back to the tree
        // walk.
        if (clientList_ == XCB_ATOM_NONE)
            return 0;
        // The length argument counts 4-byte units, so up to 65536 windows are read; the value
        // length comes back in bytes, hence the division by 4.
        auto reply = own(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root, clientList_, XCB_ATOM_WINDOW, 0, 65536), nullptr));
        if (!reply || reply->format != 32)
            return 0;
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return firstMatch(std::vector<xcb_window_t>(windows, windows + count));
    }

    // Children of the root and, below windows that are not clients themselves (a reparenting window
    // manager's frames), their descendants.
    std::uint32_t inTree(xcb_window_t root, int depth = 0)
    {
        // Windows at most five levels below the root are examined: each level's children are tried
        // as one batch, then every child is descended into in order, depth first.
        if (depth > 4)
            return 0;
        auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr));
        if (!tree)
            return 0;
        const auto* children = xcb_query_tree_children(tree.get());
        const std::vector<xcb_window_t> windows(children, children + xcb_query_tree_children_length(tree.get()));
        if (const auto found = firstMatch(windows))
            return found;
        for (const xcb_window_t window : windows)
            if (const auto found = inTree(window, depth + 1))
                return found;
        return 0;
    }

private:
    // Every reply is read even after a match, so none is left pending on the connection; the first
    // match in list order wins. Each property is read up to 256 four-byte units, 1024 bytes.
    std::uint32_t firstMatch(const std::vector<xcb_window_t>& windows)
    {
        // Send every request first, then read the answers: one round trip for the whole list.
        std::vector<xcb_get_property_cookie_t> classes, netNames, names;
        for (const xcb_window_t window : windows) {
            classes.push_back(xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256));
            netNames.push_back(xcb_get_property(connection_, 0, window, netWmName_, utf8String_, 0, 256));
            names.push_back(xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256));
        }
        std::uint32_t found = 0;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const auto windowClass = propertyBytes(classes[i]);
            const auto netName = propertyBytes(netNames[i]);
            const auto name = propertyBytes(names[i]);
            if (found || !windowClass || !classMatches(windowClass->bytes))
                continue;
            // _NET_WM_NAME wins when present; a WM_NAME in an encoding titleText does not handle
            // gives no title and so no match.
            const auto title = netName ? std::optional(netName->bytes) : name ? titleText(*name) : std::nullopt;
            if (title && *title == title_)
                found = windows[i];
        }
        return found;
    }

    struct Property {
        xcb_atom_t type;
        std::string bytes;
    };

    // Nothing when the property is absent (type NONE) or not made of 8-bit items.
    std::optional<Property> propertyBytes(xcb_get_property_cookie_t cookie)
    {
        auto reply = own(xcb_get_property_reply(connection_, cookie, nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8)
            return std::nullopt;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return Property{reply->type, std::string(bytes, std::size_t(xcb_get_property_value_length(reply.get())))};
    }

    // WM_NAME as UTF-8: STRING is Latin-1, COMPOUND_TEXT is decoded, UTF8_STRING is taken as it is.
    std::optional<std::string> titleText(const Property& name) const
    {
        if (name.type == utf8String_)
            return name.bytes;
        // STRING goes through the COMPOUND_TEXT decoder too: that starts with ASCII in G0 and
        // Latin-1 in G1, so text without escapes comes out as Latin-1.
        if (name.type == compoundText_ || name.type == XCB_ATOM_STRING)
            return utf8FromCompoundText(name.bytes);
        return std::nullopt;
    }

    // WM_CLASS holds "instance\0class\0".
    bool classMatches(const std::string& value) const
    {
        // xterm\0XTerm\0 splits into instance xterm and class XTerm, so either name matches; with
        // no NUL the whole value is the instance and the class is empty.
        const auto end = value.find('\0');
        const std::string instance = value.substr(0, end);
        std::string className = end == std::string::npos ? std::string() : value.substr(end + 1);
        if (const auto nul = className.find('\0'); nul != std::string::npos)
            className.resize(nul);
        return instance == windowClass_ || className == windowClass_;
    }

    xcb_connection_t* connection_;
    std::string windowClass_;
    std::string title_;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
    xcb_atom_t utf8String_ = XCB_ATOM_NONE;
    xcb_atom_t clientList_ = XCB_ATOM_NONE;
    xcb_atom_t compoundText_ = XCB_ATOM_NONE;
};

} // namespace

std::uint32_t findWindow(const std::string& windowClass, const std::string& title)
{
    // A connection apart from Qt's; XcbConnectionOwner disconnects it on every return below.
    const XcbDisplay display = connectToDisplay(nullptr);
    if (!display.connection)
        return 0;
    const XcbConnectionOwner connection(display.connection);
    const xcb_window_t root = display.screen->root;
    Search search(connection.get(), windowClass, title);
    if (const auto found = search.inClientList(root))
        return found;
    return search.inTree(root);
}

void setWindowClass(QWidget& window, const std::string& windowClass)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // For app this is the 8 bytes app\0app\0, and the length passed includes both NULs.
    const std::string both = windowClass + '\0' + windowClass + '\0';
    xcb_icccm_set_wm_class(x11->connection(), xcb_window_t(window.winId()), std::uint32_t(both.size()),
                           both.data());
    // Sends the request at once instead of leaving it in xcb's output buffer.
    xcb_flush(x11->connection());
}

} // namespace vornakel
