/*
 * Checks placePlayer, which takes a picture size, the desktop area, the monitor areas and the
 * pointer position, and returns a Placement. The Placement says whether the player covers a
 * monitor, the whole desktop or only a window, and gives the window's area and the view's area
 * inside that window. One table-driven test walks single- and dual-monitor cases. The other checks
 * which monitors edgeMonitors names on a desktop of two rows.
 */
#include "player/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace vornakel::player;

namespace {

const Area kFullHd{0, 0, 1920, 1080};
// kSideBySide is exactly the union of the two monitors in kTwoSideBySide.
const Area kSideBySide{0, 0, 2560, 1024};
const std::vector<Area> kTwoSideBySide{{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}};

} // namespace

TEST(WindowPlacement, PicturesGoWhereTheyFitTheDesktopAndItsMonitors)
{
    struct Case {
        const char* name;
        int width, height;
        Area desktop;
        std::vector<Area> monitors;
        int pointerX, pointerY;
        Cover cover;
        // view is relative to the window: a centred 800x600 window at 560,240 still has its view
        // at 0,0.
        Area window, view;
    };
    // Worked cases: 800x600 on 1920x1080 centres at (1920-800)/2=560, (1080-600)/2=240; 3840x1080
    // halves to 1920x540 at y (1080-540)/2=270; pointer x 2000 picks the monitor at 1280, so
    // x=1280+(1280-800)/2=1520; 1920x1080 scales by 2/3 to 1280x720 at y (1024-720)/2=152; pointer
    // 1500,900 lies in the gap between monitors, so the first monitor gives x 240.
    const Case cases[] = {
        {"one monitor, the screen's size", 1920, 1080, kFullHd, {}, 5, 5, Cover::Monitor, kFullHd, kFullHd},
        {"one monitor, smaller: centred window", 800, 600, kFullHd, {}, 5, 5, Cover::Window, {560, 240, 800, 600},
         {0, 0, 800, 600}},
        {"one monitor, larger: scaled down", 3840, 1080, kFullHd, {}, 5, 5, Cover::Monitor, kFullHd,
         {0, 270, 1920, 540}},
        {"the whole of two monitors", 2560, 1024, kSideBySide, kTwoSideBySide, 2000, 500, Cover::Desktop,
         kSideBySide, kSideBySide},
        {"smaller, on the pointer's monitor", 800, 600, kSideBySide, kTwoSideBySide, 2000, 500, Cover::Window,
         {1520, 212, 800, 600}, {0, 0, 800, 600}},
        {"a monitor's width, full screen on it", 1280, 720, kSideBySide, kTwoSideBySide, 100, 100, Cover::Monitor,
         {0, 0, 1280, 1024}, {0, 152, 1280, 720}},
        {"larger than a monitor, less than the desktop", 1920, 1080, kSideBySide, kTwoSideBySide, 1300, 0,
         Cover::Monitor, {1280, 0, 1280, 1024}, {0, 152, 1280, 720}},
        {"pointer off every monitor: the first", 800, 600, {0, 0, 3000, 1024},
         {{0, 0, 1280, 1024}, {1720, 0, 1280, 800}}, 1500, 900, Cover::Window, {240, 212, 800, 600},
         {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        const Placement placed = placePlayer(c.width, c.height, c.desktop, c.monitors, c.pointerX, c.pointerY);
        // The case name is streamed so a failing expectation says which row broke.
        EXPECT_EQ(placed.cover, c.cover) << c.name;
        EXPECT_EQ(placed.window, c.window) << c.name;
        EXPECT_EQ(placed.view, c.view) << c.name;
    }
}

TEST(WindowPlacement, AWholeDesktopNamesTheMonitorsAtItsEdges)
{
    // Two rows: a wide monitor above two side by side.
    const Area desktop{0, 0, 2560, 2464};
    // Listed out of screen order so that ties expose the rule: monitors 0 and 2 share the bottom
    // edge, 1 and 2 share x 0, 0 and 1 both end at x 2560, and each tie goes to the lower index.
    const std::vector<Area> monitors{{1280, 1440, 1280, 1024}, {0, 0, 2560, 1440}, {0, 1440, 1280, 1024}};
    // A picture the desktop's exact size, so Cover::Desktop is expected regardless of the pointer.
    const Placement placed = placePlayer(2560, 2464, desktop, monitors, 0, 0);
    ASSERT_EQ(placed.cover, Cover::Desktop);
    EXPECT_EQ(placed.edgeMonitors[0], 1); // top
    EXPECT_EQ(placed.edgeMonitors[1], 0); // bottom: the first of the two lowest
    EXPECT_EQ(placed.edgeMonitors[2], 1); // left: the first at x 0
    EXPECT_EQ(placed.edgeMonitors[3], 0); // right
}
