#pragma once
// The canvas control: a background picture and a drawing layer above it, pixel exact, read back as a
// BmpImage at the canvas's current size.
//
// A canvas works in picture pixels, which are the screen's device pixels: on a desktop scaled x2
// its pictures are drawn 1:1, not magnified. Its place and size (moveControl, and the width(),
// height() and size() below, which hide QWidget's) are in those pixels; the widget takes the logical
// size that holds them.
#include "platform/Picture.h"
#include "platform/core/BmpImage.h"

#include <QImage>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace vornakel {

class Canvas : public QWidget {
    Q_OBJECT
public:
    // Mouse pointer numbers.
    static constexpr int kDefaultPointer = 0;
    static constexpr int kSelectionPointer = 2;

    explicit Canvas(QWidget* parent = nullptr);

    // Place and size in device pixels (the place relative to the parent's corner).
    QPoint pixelPos() const;
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    QRect pixelGeometry() const { return {pixelPos(), size()}; }
    void setPixelGeometry(const QRect& geometry);
    // Where the canvas's corner is on the screen, in device pixels.
    QPoint screenPixelOrigin() const;

    // The canvas keeps its own copy; drawn at the canvas's top-left corner at its own size.
    void setBackgroundPicture(const BmpImage& image);
    void setBackgroundImage(QImage image);

    // What the canvas shows at its current size: background, then drawings. Blank parts are white.
    QImage composedImage() const;
    BmpImage picture() const;

    // Draws the picture at (x, y); an omitted size is the picture's own, a given size stretches, a
    // negative one mirrors and ends at x (or y). Mode 2 draws the negative.
    void drawPicture(const Picture& picture, int x, int y, std::optional<int> width = {},
                     std::optional<int> height = {}, int mode = 0);

    // Erases all drawings; the background stays.
    void clear();

    // Outline of the rectangle with these corners, in the canvas's pen, unfilled.
    void drawRectangle(int x1, int y1, int x2, int y2);

    void setMousePointer(int pointer);

    // A hidden canvas with this set yields what the screen shows at its place when copied from.
    void setShowsScreenWhenHidden(bool on) { showsScreenWhenHidden_ = on; }
    bool showsScreenWhenHidden() const { return showsScreenWhenHidden_; }

    // Replaces the drawing layer's pixels at (0, 0) with the image (used by copies).
    void placeImage(QImage image);
    // Replaces the whole drawing layer with the opaque pixels that fill writes: width() x height()
    // BGRX pixels, rows stride bytes apart, the fourth byte of each 0xFF. The layer's storage is
    // reused when it has that size. fill returns false when it wrote nothing; the layer then stays.
    void replaceDrawing(const std::function<bool(std::uint8_t* bits, std::size_t stride)>& fill);

signals:
    void leftButtonDown(int x, int y);
    void mouseMoved(int x, int y);
    void leftButtonUp(int x, int y);
    void rightButtonUp(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitDrawingToSize();
    // True when the drawing layer is opaque everywhere and of the canvas's size: it is then the
    // canvas's picture as it is, and nothing below it needs to be composed.
    bool drawingCoversCanvas() const;

    // The device-pixel place and size last given; QWidget's own geometry calls override them.
    QPoint pixelPos_;
    QSize pixelSize_;
    QImage background_;
    QImage drawing_; // ARGB32_Premultiplied, transparent where nothing was drawn
    bool drawingOpaque_ = false; // every pixel of drawing_ is opaque
    bool showsScreenWhenHidden_ = false;
};

// Copies the rectangle (left, top, width, height) of the source to the target's top-left corner.
// An omitted width or height means the rest of the source. Nothing happens for an empty rectangle.
void copyCanvasRect(Canvas& source, int left, int top, std::optional<int> width, std::optional<int> height,
                    Canvas& target);

// Moves and sizes a control; omitted values stay. Negative sizes count as 0. A canvas is placed in
// device pixels, every other control in the logical pixels of its window.
void moveControl(QWidget& control, std::optional<int> left, std::optional<int> top = {},
                 std::optional<int> width = {}, std::optional<int> height = {});

// Device pixels per logical pixel where the widget is shown (2 on a desktop scaled x2).
qreal pixelRatio(const QWidget& widget);
// The widget's size in device pixels; a canvas's is its picture's.
QSize pixelSize(const QWidget& widget);
// The logical pixels that hold that many device pixels.
int logicalPixels(const QWidget& widget, int devicePixels);

// The offset that centres a control of size inside a box of boxSize; half a pixel is dropped
// toward zero.
int centredOffset(int boxSize, int size);

// Converts a Format_RGB32 image to a BmpImage.
BmpImage bmpFromImage(const QImage& image);

} // namespace vornakel
