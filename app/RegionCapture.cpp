#include "app/RegionCapture.h"

#include "app/AutoSave.h"
#include "app/MainWindow.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QWindow>

namespace vornakel {

int SelectionDragging = 0;
int SelectionX1 = 0;
int SelectionY1 = 0;
int SelectionX2 = 0;
int SelectionY2 = 0;

namespace {

QPointer<RegionOverlay> loadedOverlay;

int modifierKeys() { return int(QGuiApplication::keyboardModifiers()); }

} // namespace

RegionOverlay::RegionOverlay(QWidget* parent)
    // Above everything and outside the window manager's placement, so it starts at the screen's corner.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint)
{
    setGeometry(50, 50, 48, 26);
    canvas_ = new Canvas(this);
    canvas_->setObjectName(QStringLiteral("OverlayCanvas"));
    canvas_->setGeometry(0, 0, 24, 24);
    // Hidden, the overlay is the capture surface: a copy from its canvas yields the screen.
    canvas_->setShowsScreenWhenHidden(true);
    connect(canvas_, &Canvas::leftButtonDown, this, [](int x, int y) { OnOverlayLeftDown(x, y, modifierKeys()); });
    connect(canvas_, &Canvas::mouseMoved, this, [](int x, int y) { OnOverlayMouseMove(x, y, modifierKeys()); });
    connect(canvas_, &Canvas::leftButtonUp, this, [](int x, int y) { OnOverlayLeftUp(x, y, modifierKeys()); });
    connect(canvas_, &Canvas::rightButtonUp, this, [](int x, int y) { OnOverlayRightUp(x, y, modifierKeys()); });
}

void RegionOverlay::showForSelection()
{
    // A modal window of the program blocks the input of every other window but its own
    // dependants: the overlay becomes one, so a drag works whatever dialog is open below it.
    winId();
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(QGuiApplication::modalWindow());
    show();
    keyboard_.hold(*this, [this] {
        const QPoint at = canvas_->mapFromGlobal(QCursor::pos());
        OnOverlayRightUp(at.x(), at.y(), modifierKeys());
    });
}

void RegionOverlay::hideEvent(QHideEvent* event)
{
    // Every end of a selection hides the overlay first: capture, cancel, the other captures, exit.
    keyboard_.release();
    QWidget::hideEvent(event);
}

RegionOverlay* regionOverlay() { return loadedOverlay.data(); }

RegionOverlay& loadRegionOverlay(QWidget* parent)
{
    if (!loadedOverlay) {
        loadedOverlay = new RegionOverlay(parent);
        OnOverlayCreated();
    }
    return *loadedOverlay;
}

void destroyRegionOverlay()
{
    RegionOverlay* overlay = loadedOverlay.data();
    if (!overlay)
        return;
    loadedOverlay.clear();
    overlay->hide();
    // Later: this may run inside one of the overlay's own mouse events.
    overlay->deleteLater();
}

void OnOverlayCreated()
{
    RegionOverlay* overlay = regionOverlay();
    ScreenCapture& screen = uiScreenCapture();
    // The window in logical pixels, its canvas in the screen's own.
    moveControl(*overlay, 0, 0, logicalPixels(*overlay, screen.width()), logicalPixels(*overlay, screen.height()));
    moveControl(overlay->overlayCanvas(), 0, 0, screen.width(), screen.height());
    SelectionDragging = 0;
}

void BeginRegionCapture()
{
    MainWindow* window = mainWindow();
    if (!window)
        return;
    window->resetScrollPositions();
    RegionOverlay& overlay = loadRegionOverlay(nullptr);
    // The frozen screen goes straight into the canvas's own pixel layout.
    ScreenCapture& screen = uiScreenCapture();
    QImage snapshot(screen.width(), screen.height(), QImage::Format_RGB32);
    if (snapshot.isNull()
        || !screen.grabRectBgrx(0, 0, screen.width(), screen.height(), snapshot.bits(),
                                std::size_t(snapshot.bytesPerLine())))
        snapshot = QImage();
    overlay.overlayCanvas().setBackgroundImage(std::move(snapshot));
    overlay.showForSelection();
    overlay.overlayCanvas().setMousePointer(Canvas::kSelectionPointer);
}

void OnOverlayLeftDown(int x, int y, int)
{
    SelectionX1 = x;
    SelectionY1 = y;
    SelectionDragging = 1;
}

void OnOverlayMouseMove(int x, int y, int)
{
    RegionOverlay* overlay = regionOverlay();
    if (!overlay)
        return;
    overlay->overlayCanvas().clear();
    overlay->update();
    if (SelectionDragging == 1) {
        SelectionX2 = x;
        SelectionY2 = y;
        overlay->overlayCanvas().drawRectangle(SelectionX1, SelectionY1, SelectionX2, SelectionY2);
    }
}

void OnOverlayLeftUp(int x, int y, int)
{
    MainWindow* window = mainWindow();
    RegionOverlay* overlay = regionOverlay();
    if (!window || !overlay)
        return;
    SelectionDragging = 0;
    if (x < SelectionX1) {
        SelectionX2 = SelectionX1;
        SelectionX1 = x;
    } else {
        SelectionX2 = x;
    }
    if (y < SelectionY1) {
        SelectionY2 = SelectionY1;
        SelectionY1 = y;
    } else {
        SelectionY2 = y;
    }
    // The band's lines lie on the selection's edge: the screenshot is the inside, 2 pixels in.
    const int w = SelectionX2 - SelectionX1 - 4;
    const int h = SelectionY2 - SelectionY1 - 4;
    Canvas& mainCanvas = *window->mainCanvas();
    moveControl(mainCanvas, 0, 0, w, h);
    mainCanvas.clear();
    copyCanvasRect(overlay->overlayCanvas(), SelectionX1 + 2, SelectionY1 + 2, w, h, mainCanvas);
    overlay->hide();
    overlay->overlayCanvas().setMousePointer(Canvas::kDefaultPointer);
    window->SetMainScrollRanges();
    AutoSaveCapture();
    destroyRegionOverlay();
    processPendingEvents();
}

void OnOverlayRightUp(int, int, int)
{
    MainWindow* window = mainWindow();
    RegionOverlay* overlay = regionOverlay();
    if (!overlay)
        return;
    overlay->hide();
    overlay->overlayCanvas().setMousePointer(Canvas::kDefaultPointer);
    if (window)
        window->show();
    destroyRegionOverlay();
}

} // namespace vornakel
