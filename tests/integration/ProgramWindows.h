#pragma once
// Finding and working the program's own windows from outside: native child windows by size,
// toolbar buttons by what the screen shows, file dialogs by keyboard.
#include "tests/support/XSession.h"

#include <optional>
#include <string>
#include <vector>

namespace vornakel::testing {

// Titles of MainWindow and of the program's message boxes.
inline const std::string kMainWindowTitle = "VornakelV1.2";
inline const std::string kMessageBoxTitle = "Vornakel";

struct ChildWindow {
    unsigned long id = 0;
    XSession::Geometry geometry; // absolute place, size
};

// All native descendants of the window, as xwininfo -tree lists them.
std::vector<ChildWindow> childWindows(const XSession& session, unsigned long window);
// The first native descendant of that size.
std::optional<ChildWindow> childWindowOfSize(const XSession& session, unsigned long window, int width, int height);

// A run of columns that differ from the background: one toolbar button's icon and caption.
struct InkSpan {
    int left = 0;
    int right = 0; // inclusive
    int centre() const { return (left + right) / 2; }
};
// The buttons drawn in a toolbar strip, left to right. Separators (thin, faint lines) and the
// toolbar's lower edge are not buttons; columns closer than a few pixels belong to one button.
std::vector<InkSpan> toolbarButtonSpans(const RgbPicture& strip);

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The screen centres of the buttons of the window's toolbar (a native child window of
// toolbarWidth x 40), once exactly `count` buttons show. The pointer is moved off the toolbar
// first, so no button is drawn raised. Empty when they never showed.
std::vector<ScreenPoint> waitForToolbarButtons(XSession& session, unsigned long window, std::size_t count,
                                               int toolbarWidth = 794);

void click(const XSession& session, ScreenPoint point);

// The window's _NET_WM_STATE as xprop prints it ("_NET_WM_STATE_MAXIMIZED_VERT, ..."), empty when
// it has none.
std::string windowStates(const XSession& session, unsigned long window);

// Waits until the window is maximised both ways and has taken the screen's width.
bool waitUntilMaximised(const XSession& session, unsigned long window);

// The window manager's active window, 0 when none.
unsigned long activeWindow(const XSession& session);
bool waitUntilActive(const XSession& session, unsigned long window);

// Waits until one of the program's pop-up windows shows: a visible top-level window the window
// manager does not frame. A tooltip is one too, so keep the pointer off the program's controls.
bool waitForPopup(const XSession& session);
// Waits until none of the program's pop-up windows shows.
bool waitForNoPopup(const XSession& session);

// Answers the program's file dialog of this title: types the path into its focused name field
// and confirms with Return. True once the dialog has closed.
bool chooseFileInDialog(XSession& session, const std::string& title, const std::string& path);

// Clicks MainToolbar's button 0 ("开始录象"); false when the window shows no client area.
bool clickStartRecording(const XSession& session, unsigned long window);
// Starts a recording from MainToolbar under this name in the recordings folder: the recording
// file's path once it exists, empty text when the dialog or the file did not come.
std::string startRecordingNamed(XSession& session, unsigned long window, const std::string& name);

// The program's config.ini asks for every screenshot to be saved at once as a BMP file in the
// folder, and for no update notice from the network.
void saveScreenshotsAutomatically(const XSession& session, const std::string& folder);
// A plasma picture of that size on the root window, so that every part of the screen differs.
bool showPlasmaBackground(const XSession& session, int width, int height);

} // namespace vornakel::testing
