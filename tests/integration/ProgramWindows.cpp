#include "ProgramWindows.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>

namespace vornakel::testing {

namespace {

// Rows of a 40-pixel toolbar that hold its buttons; the rows below may show the line under it.
constexpr int kFirstButtonRow = 2;
constexpr int kLastButtonRow = 34;
// A column is ink when a channel differs this much from the background; a separator's faint line
// stays below it.
constexpr int kInkDifference = 40;
// Gaps narrower than this lie inside one caption; wider ones between buttons.
constexpr int kButtonGap = 6;
// Narrower runs are separators, stray pixels or a button's drop-down arrow; every caption is wider.
constexpr int kMinimumButtonWidth = 12;

std::uint32_t colourAt(const RgbPicture& picture, int x, int y)
{
    const std::uint8_t* p = picture.pixel(x, y);
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

bool isInk(std::uint32_t colour, std::uint32_t background)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((colour >> shift) & 0xFF) - int((background >> shift) & 0xFF)) > kInkDifference)
            return true;
    return false;
}

} // namespace

std::vector<ChildWindow> childWindows(const XSession& session, unsigned long window)
{
    const std::string tree = session.run("xwininfo -tree -id " + std::to_string(window)).output;
    // 0x40000b "name": ("class" "class")  794x40+0+0  +50+73
    const std::regex line(R"((0x[0-9a-f]+) .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
    std::vector<ChildWindow> children;
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        children.push_back({std::stoul(m[1], nullptr, 16),
                            {std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[2]), std::stoi(m[3])}});
    }
    return children;
}

std::optional<ChildWindow> childWindowOfSize(const XSession& session, unsigned long window, int width, int height)
{
    for (const ChildWindow& child : childWindows(session, window))
        if (child.geometry.width == width && child.geometry.height == height)
            return child;
    return std::nullopt;
}

std::vector<InkSpan> toolbarButtonSpans(const RgbPicture& strip)
{
    const int lastRow = std::min(kLastButtonRow, strip.height - 1);
    std::map<std::uint32_t, int> counts;
    for (int y = kFirstButtonRow; y <= lastRow; ++y)
        for (int x = 0; x < strip.width; ++x)
            ++counts[colourAt(strip, x, y)];
    if (counts.empty())
        return {};
    const std::uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;

    std::vector<InkSpan> spans;
    auto columnHasInk = [&](int x) {
        for (int y = kFirstButtonRow; y <= lastRow; ++y)
            if (isInk(colourAt(strip, x, y), background))
                return true;
        return false;
    };
    for (int x = 0; x < strip.width; ++x) {
        if (!columnHasInk(x))
            continue;
        if (!spans.empty() && x - spans.back().right <= kButtonGap)
            spans.back().right = x;
        else
            spans.push_back({x, x});
    }
    std::erase_if(spans, [](const InkSpan& s) { return s.right - s.left + 1 < kMinimumButtonWidth; });
    return spans;
}

std::vector<ScreenPoint> waitForToolbarButtons(XSession& session, unsigned long window, std::size_t count,
                                               int toolbarWidth)
{
    session.xdotool("mousemove --sync 1919 1079");
    std::vector<ScreenPoint> centres;
    XSession::waitUntil([&] {
        const auto toolbar = childWindowOfSize(session, window, toolbarWidth, 40);
        const auto screen = session.grabScreen();
        if (!toolbar || !screen)
            return false;
        const XSession::Geometry& g = toolbar->geometry;
        if (g.x < 0 || g.y < 0 || g.x + g.width > screen->width || g.y + g.height > screen->height)
            return false;
        const auto spans = toolbarButtonSpans(screen->crop(g.x, g.y, g.width, g.height));
        if (spans.size() != count)
            return false;
        centres.clear();
        for (const InkSpan& span : spans)
            centres.push_back({g.x + span.centre(), g.y + 20});
        return true;
    });
    return centres;
}

void click(const XSession& session, ScreenPoint point)
{
    const std::string x = std::to_string(point.x), y = std::to_string(point.y);
    // mousemove --sync waits for the pointer to move: 15 s in vain when it is there already.
    const bool there = session.xdotool("getmouselocation").output.rfind("x:" + x + " y:" + y + " ", 0) == 0;
    session.xdotool((there ? std::string() : "mousemove --sync " + x + " " + y + " ") + "click 1");
}

std::string windowStates(const XSession& session, unsigned long window)
{
    const std::string line = session.run("xprop -id " + std::to_string(window) + " _NET_WM_STATE").output;
    const auto equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

bool waitUntilMaximised(const XSession& session, unsigned long window)
{
    return XSession::waitUntil([&] {
        const auto g = session.windowGeometry(window);
        const std::string states = windowStates(session, window);
        return g && g->width >= 1900 && states.find("MAXIMIZED_VERT") != std::string::npos &&
               states.find("MAXIMIZED_HORZ") != std::string::npos;
    });
}

unsigned long activeWindow(const XSession& session)
{
    const auto r = session.xdotool("getactivewindow");
    return r.exitCode == 0 && !r.output.empty() ? std::stoul(r.output) : 0;
}

bool waitUntilActive(const XSession& session, unsigned long window)
{
    return XSession::waitUntil([&] { return activeWindow(session) == window; }, std::chrono::seconds(10));
}

namespace {

// The ids of the visible pop-ups; an X error's text when the search died on a window that went away.
std::string popupSearch(const XSession& session)
{
    return session.xdotool("search --onlyvisible --maxdepth 1 --classname '^vornakel$' 2>&1").output;
}

} // namespace

bool waitForPopup(const XSession& session)
{
    return XSession::waitUntil(
        [&] {
            const std::string found = popupSearch(session);
            return !found.empty() && found.find("X Error") == std::string::npos;
        },
        std::chrono::seconds(10));
}

bool waitForNoPopup(const XSession& session)
{
    return XSession::waitUntil([&] { return popupSearch(session).empty(); }, std::chrono::seconds(10));
}

bool chooseFileInDialog(XSession& session, const std::string& title, const std::string& path)
{
    const unsigned long dialog = session.waitForWindow(title);
    if (dialog == 0 || !waitUntilActive(session, dialog))
        return false;
    session.xdotool("key ctrl+a");
    session.xdotool("type --delay 5 " + shellQuote(path));
    session.xdotool("key Return");
    return session.waitForNoWindow(title);
}

// The button sits at the left end of the toolbar along the top of the client area, a native child
// window 545 pixels high below the menu bar. A window just restored may still be moved into its
// place: the click waits until the client area has stayed where it is for a few readings.
bool clickStartRecording(const XSession& session, unsigned long window)
{
    const auto clientAreaOrigin = [&]() -> std::optional<ScreenPoint> {
        const auto tree = session.run("xwininfo -tree -id " + std::to_string(window)).output;
        const std::regex clientArea(R"(\s\d+x545\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
        std::smatch match;
        if (!std::regex_search(tree, match, clientArea))
            return std::nullopt;
        return ScreenPoint{std::stoi(match[1]), std::stoi(match[2])};
    };
    std::optional<ScreenPoint> origin = clientAreaOrigin();
    int sameReadings = 0;
    XSession::waitUntil(
        [&] {
            XSession::sleepMs(100);
            const std::optional<ScreenPoint> now = clientAreaOrigin();
            sameReadings = now && origin && now->x == origin->x && now->y == origin->y ? sameReadings + 1 : 0;
            origin = now;
            return sameReadings >= 3;
        },
        std::chrono::seconds(5));
    if (!origin)
        return false;
    session.xdotool("mousemove " + std::to_string(origin->x + 14) + " " + std::to_string(origin->y + 18) + " click 1");
    return true;
}

std::string startRecordingNamed(XSession& session, unsigned long window, const std::string& name)
{
    if (!clickStartRecording(session, window) || !chooseFileInDialog(session, "请输入文件名", name))
        return {};
    const std::string file = session.programPath("录象文件/" + name + ".exe");
    return XSession::waitUntil([&] { return fileExists(file); }) ? file : std::string();
}

void saveScreenshotsAutomatically(const XSession& session, const std::string& folder)
{
    const std::string config = session.programPath("config.ini");
    writeIniValue(config, "Notice", "Host", "127.0.0.1:9");
    writeIniValue(config, "Save", "Method", "auto");
    writeIniValue(config, "Save", "Path", folder);
    writeIniValue(config, "Save", "Mode", "bmp");
}

bool showPlasmaBackground(const XSession& session, int width, int height)
{
    // display sets the root window's picture and then fails on the window it expected to make.
    return session.run("/usr/bin/convert -size " + std::to_string(width) + "x" + std::to_string(height)
                       + " -seed 5 plasma:fractal bg.png && (display -window root bg.png; true)")
               .exitCode == 0;
}

} // namespace vornakel::testing
