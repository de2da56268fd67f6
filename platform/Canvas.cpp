/*
 * Implements a drawing widget whose pictures, geometry and mouse positions are all in device
 * pixels, while Qt places it in logical pixels. setPixelGeometry remembers the exact device
 * geometry for as long as the logical geometry Qt holds still matches it. Drawing goes into a
 * premultiplied ARGB layer, drawing_, which is painted over a background image and white.
 * drawingOpaque_ records when that layer fills the canvas with opaque pixels, so picture and
 * composedImage can take its bytes directly. Free helpers convert images to BmpImage, copy a
 * region (or, for a hidden canvas, the screen beneath it) between canvases, and move controls.
 */
#include "platform/Canvas.h"

#include "platform/ScreenCapture.h"
#include "platform/core/PixelRows.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vornakel {

namespace {
const QColor kPenColour(0x3d, 0xae, 0xe9);
} // namespace

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers the whole rectangle with white first, so Qt need not erase it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, mouseMoved would be sent only while a button is held.
    setMouseTracking(true);
    // At least 1x1, so the layer is never null before the first resize.
    drawing_ = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_ARGB32_Premultiplied);
    drawing_.fill(Qt::transparent);
}

qreal pixelRatio(const QWidget& widget) { return widget.devicePixelRatioF(); }

int logicalPixels(const QWidget& widget, int devicePixels)
{
    // Rounds up: at ratio 1.5, 301 device pixels give 200.67, so 201. The epsilon keeps exact
    // quotients such as 300 / 1.5 = 200 from rounding up to 201 through float error.
    return int(std::ceil(devicePixels / pixelRatio(widget) - 1e-9));
}

namespace {

// Rounds down: at ratio 1.5, device x 301 becomes logical 200.
int logicalPlace(int devicePixels, qreal ratio) { return int(std::floor(devicePixels / ratio + 1e-9)); }

// A logical position in device pixels, rounded to the nearest.
QPoint devicePixels(QPointF logical, qreal ratio)
{
    return {int(std::lround(logical.x() * ratio)), int(std::lround(logical.y() * ratio))};
}

QSize logicalSizeInDevicePixels(const QWidget& widget)
{
    const qreal ratio = pixelRatio(widget);
    return {int(std::lround(widget.QWidget::width() * ratio)), int(std::lround(widget.QWidget::height() * ratio))};
}

} // namespace

QSize pixelSize(const QWidget& widget)
{
    if (const auto* canvas = qobject_cast<const Canvas*>(&widget))
        return canvas->size();
    return logicalSizeInDevicePixels(widget);
}

QSize Canvas::size() const
{
    const QSize logical = QWidget::size();
    // The remembered device size holds only while Qt's logical size is still the one
    // setPixelGeometry produced. At ratio 1.5, 301 maps to 201; if a layout later sets 220, the
    // result is round(220 x 1.5) = 330.
    if (QSize(logicalPixels(*this, pixelSize_.width()), logicalPixels(*this, pixelSize_.height())) == logical)
        return pixelSize_;
    return logicalSizeInDevicePixels(*this); // sized through QWidget, as a form's layout does
}

QPoint Canvas::pixelPos() const
{
    const qreal ratio = pixelRatio(*this);
    const QPoint logical = QWidget::pos();
    if (QPoint(logicalPlace(pixelPos_.x(), ratio), logicalPlace(pixelPos_.y(), ratio)) == logical)
        return pixelPos_;
    return devicePixels(logical, ratio);
}

void Canvas::setPixelGeometry(const QRect& geometry)
{
    const qreal ratio = pixelRatio(*this);
    pixelPos_ = geometry.topLeft();
    pixelSize_ = geometry.size();
    // The device geometry is stored before the logical one is set, so that size() and pixelPos()
    // can report it exactly afterwards.
    QWidget::setGeometry(logicalPlace(geometry.x(), ratio), logicalPlace(geometry.y(), ratio),
                         logicalPixels(*this, geometry.width()), logicalPixels(*this, geometry.height()));
    fitDrawingToSize();
}

QPoint Canvas::screenPixelOrigin() const
{
    const QWidget* window = this->window();
    const QWidget* parent = parentWidget();
    // The window's top-left corner plus the parent's offset within it, in logical pixels, is
    // scaled by the canvas's ratio and then shifted by the canvas's own device position.
    const QPoint logical = window->geometry().topLeft() + (parent ? parent->mapTo(window, QPoint(0, 0)) : QPoint());
    return devicePixels(logical, pixelRatio(*this)) + pixelPos();
}

void Canvas::setBackgroundPicture(const BmpImage& image) { setBackgroundImage(Picture::load(image).image()); }

void Canvas::setBackgroundImage(QImage image)
{
    background_ = std::move(image);
    update();
}

bool Canvas::drawingCoversCanvas() const
{
    return drawingOpaque_ && drawing_.width() == width() && drawing_.height() == height();
}

QImage Canvas::composedImage() const
{
    if (drawingCoversCanvas()) {
        // Opaque premultiplied pixels are stored as RGB32 ones are.
        QImage result = drawing_.copy();
        // The bytes are not converted: every alpha byte is already 0xff.
        result.reinterpretAsFormat(QImage::Format_RGB32);
        return result;
    }
    QImage result(width(), height(), QImage::Format_RGB32);
    if (result.isNull())
        return result;
    // White under everything, as in paintEvent.
    result.fill(Qt::white);
    QPainter painter(&result);
    if (!background_.isNull())
        painter.drawImage(0, 0, background_);
    painter.drawImage(0, 0, drawing_);
    return result;
}

BmpImage bmpFromImage(const QImage& image)
{
    BmpImage bmp;
    if (image.isNull())
        return makeBmpImage(0, 0);
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    bmpFromBgrx(rgb.constBits(), std::size_t(rgb.bytesPerLine()), std::uint32_t(rgb.width()),
                std::uint32_t(rgb.height()), bmp);
    return bmp;
}

BmpImage Canvas::picture() const
{
    if (width() <= 0 || height() <= 0)
        return makeBmpImage(0, 0);
    // The layer's rows are read as BGRX straight from drawing_, with no composing and no copy of
    // the image.
    if (drawingCoversCanvas()) {
        BmpImage bmp;
        bmpFromBgrx(drawing_.constBits(), std::size_t(drawing_.bytesPerLine()), std::uint32_t(drawing_.width()),
                    std::uint32_t(drawing_.height()), bmp);
        return bmp;
    }
    return bmpFromImage(composedImage());
}

void Canvas::drawPicture(const Picture& picture, int x, int y, std::optional<int> width, std::optional<int> height,
                         int mode)
{
    if (picture.isNull())
        return;
    QImage image = picture.image();
    // A missing width or height means the picture's own size; a negative one mirrors the picture
    // along that axis.
    const int w = width.value_or(image.width());
    const int h = height.value_or(image.height());
    if (w == 0 || h == 0)
        return;
    if (mode == 2)
        image.invertPixels();
    if (w < 0 || h < 0)
        image = image.mirrored(w < 0, h < 0);
    // With x = 10 and w = -30, the target is 30 wide and starts at -20, so it ends at x.
    const QRect target(w < 0 ? x + w : x, h < 0 ? y + h : y, std::abs(w), std::abs(h));
    fitDrawingToSize();
    // Opaque pixels drawn over an opaque layer leave it opaque.
    drawingOpaque_ = drawingOpaque_ && !image.hasAlphaChannel();
    QPainter painter(&drawing_);
    // Source mode replaces the layer's pixels, alpha included, instead of blending over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, image);
    update();
}

void Canvas::clear()
{
    drawingOpaque_ = false;
    drawing_.fill(Qt::transparent);
    update();
}

void Canvas::drawRectangle(int x1, int y1, int x2, int y2)
{
    fitDrawingToSize();
    QPainter painter(&drawing_);
    painter.setPen(QPen(kPenColour, 1));
    painter.setBrush(Qt::NoBrush);
    // Both corners lie on the outline.
    painter.drawRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
    update();
}

void Canvas::setMousePointer(int pointer)
{
    if (pointer == kSelectionPointer)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void Canvas::placeImage(QImage image)
{
    // An RGB32 image stores 0xff in every alpha byte, so it can be reinterpreted as premultiplied
    // ARGB without a conversion.
    if (image.size() == QSize(width(), height()) && image.format() == QImage::Format_RGB32) {
        // An opaque image of the canvas's size replaces the whole layer: take it over as it is.
        drawing_ = std::move(image);
        drawing_.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        drawingOpaque_ = true;
        update();
        return;
    }
    fitDrawingToSize();
    QPainter painter(&drawing_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
    update();
}

void Canvas::replaceDrawing(const std::function<bool(std::uint8_t* bits, std::size_t stride)>& fill)
{
    if (width() <= 0 || height() <= 0)
        return;
    // The old layer is written in place only when it has the canvas's size and format and shares
    // its data with no other QImage, so that bits() makes no deep copy.
    const bool reusable = drawing_.size() == QSize(width(), height()) && drawing_.isDetached() &&
                          drawing_.format() == QImage::Format_ARGB32_Premultiplied;
    QImage layer = reusable ? std::move(drawing_) : QImage(width(), height(), QImage::Format_ARGB32_Premultiplied);
    // A layer whose allocation failed is null and is never filled.
    const bool filled = !layer.isNull() && fill(layer.bits(), std::size_t(layer.bytesPerLine()));
    // A reused layer always goes back into drawing_, even when fill failed; a fresh layer replaces
    // the old one only when it was filled.
    if (reusable || filled)
        drawing_ = std::move(layer);
    if (filled) {
        // Opaque BGRX pixels are premultiplied ones as they are.
        drawingOpaque_ = true;
        update();
    }
}

void Canvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Picture pixels are device pixels.
    const qreal ratio = pixelRatio(*this);
    // After this scaling, one image pixel covers one device pixel.
    painter.scale(1 / ratio, 1 / ratio);
    if (!background_.isNull())
        painter.drawImage(0, 0, background_);
    painter.drawImage(0, 0, drawing_);
}

void Canvas::resizeEvent(QResizeEvent*) { fitDrawingToSize(); }

void Canvas::fitDrawingToSize()
{
    // The drawing surface takes the new size at once, also while the canvas is hidden (Qt sends
    // hidden widgets their resize events only when they are shown); what was drawn stays.
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    if (drawing_.width() == w && drawing_.height() == h)
        return;
    // Cut down, an opaque layer stays opaque; grown, it has transparent parts.
    drawingOpaque_ = drawingOpaque_ && w <= drawing_.width() && h <= drawing_.height();
    QImage resized(w, h, QImage::Format_ARGB32_Premultiplied);
    resized.fill(Qt::transparent);
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The old pixels are copied unchanged and cut off where the new size is smaller.
    painter.drawImage(0, 0, drawing_);
    painter.end();
    drawing_ = std::move(resized);
}

namespace {

// The pointer's place on the canvas in device pixels: on a scaled desktop Qt's logical positions
// keep the device pixel in their fraction.
QPoint devicePoint(const Canvas& canvas, const QMouseEvent& event)
{
    return devicePixels(event.position(), pixelRatio(canvas));
}

} // namespace

void Canvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = devicePoint(*this, *event);
        emit leftButtonDown(p.x(), p.y());
    }
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = devicePoint(*this, *event);
    emit mouseMoved(p.x(), p.y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = devicePoint(*this, *event);
    // Only left and right releases emit a signal, and presses emit one only for the left button.
    if (event->button() == Qt::LeftButton)
        emit leftButtonUp(p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        emit rightButtonUp(p.x(), p.y());
}

void copyCanvasRect(Canvas& source, int left, int top, std::optional<int> width, std::optional<int> height,
                    Canvas& target)
{
    // A missing width runs to the right edge: with a source width of 400 and left = 100, that
    // gives 300.
    const int w = width.value_or(source.width() - left);
    const int h = height.value_or(source.height() - top);
    if (w <= 0 || h <= 0)
        return;
    if (source.showsScreenWhenHidden() && !source.isVisible()) {
        // A hidden canvas shows nothing of its own: take what the screen shows at its place.
        const QPoint origin = source.screenPixelOrigin();
        const auto grab = [&](std::uint8_t* bits, std::size_t stride) {
            return uiScreenCapture().grabRectBgrx(origin.x() + left, origin.y() + top, w, h, bits, stride);
        };
        // When the region matches the target's size, the screen is grabbed straight into the
        // target's layer.
        if (w == target.width() && h == target.height()) {
            target.replaceDrawing(grab);
            return;
        }
        QImage grabbed(w, h, QImage::Format_RGB32);
        // Otherwise the grab goes into a separate image, which placeImage draws at the target's
        // top-left corner.
        if (!grabbed.isNull() && grab(grabbed.bits(), std::size_t(grabbed.bytesPerLine())))
            target.placeImage(std::move(grabbed));
        return;
    }
    target.placeImage(source.composedImage().copy(left, top, w, h));
}

void moveControl(QWidget& control, std::optional<int> left, std::optional<int> top, std::optional<int> width,
                 std::optional<int> height)
{
    if (auto* canvas = qobject_cast<Canvas*>(&control)) {
        const QRect g = canvas->pixelGeometry();
        // A Canvas is moved in device pixels and any other control in logical ones. Unspecified
        // values keep the current geometry, and negative sizes become 0.
        canvas->setPixelGeometry({left.value_or(g.x()), top.value_or(g.y()), std::max(width.value_or(g.width()), 0),
                                  std::max(height.value_or(g.height()), 0)});
        return;
    }
    const QRect g = control.geometry();
    control.setGeometry(left.value_or(g.x()), top.value_or(g.y()), std::max(width.value_or(g.width()), 0),
                        std::max(height.value_or(g.height()), 0));
}

// Truncates towards zero: a box of 100 and a size of 31 give 34.5, so 34; a box of 10 and a size
// of 31 give -10.5, so -10.
int centredOffset(int boxSize, int size) { return int(std::trunc(boxSize / 2.0 - size / 2.0)); }

} // namespace vornakel
