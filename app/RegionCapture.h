#pragma once
// Region capture: RegionOverlay covers the screen with a frozen snapshot, the user drags a
// rectangle with the left button, and its inside becomes the screenshot. The hidden overlay is
// also the capture surface of the full-screen and active-window captures.
#include "platform/Canvas.h"
#include "platform/KeyboardGrab.h"

#include <QWidget>

namespace vornakel {

class RegionOverlay : public QWidget {
    Q_OBJECT
public:
    explicit RegionOverlay(QWidget* parent);
    Canvas& overlayCanvas() { return *canvas_; }

    // Shows the overlay as the selection surface: above the program's modal windows too, with
    // the keyboard held until the overlay hides. Escape then cancels as a right release does.
    void showForSelection();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Canvas* canvas_;
    KeyboardGrab keyboard_;
};

// Selection state; outlives every RegionOverlay.
extern int SelectionDragging;
extern int SelectionX1;
extern int SelectionY1;
extern int SelectionX2;
extern int SelectionY2;

// The loaded RegionOverlay, or nullptr.
RegionOverlay* regionOverlay();
// Loads RegionOverlay (hidden) when it is not loaded; OnOverlayCreated runs for a new one.
RegionOverlay& loadRegionOverlay(QWidget* parent);
// Destroys the loaded RegionOverlay, if any; from then on it counts as not loaded.
void destroyRegionOverlay();

void BeginRegionCapture();
void OnOverlayCreated();
void OnOverlayLeftDown(int x, int y, int keys);
void OnOverlayMouseMove(int x, int y, int keys);
void OnOverlayLeftUp(int x, int y, int keys);
void OnOverlayRightUp(int x, int y, int keys);

} // namespace vornakel
