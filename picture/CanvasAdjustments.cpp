/*
 * Runs the pixel routines on canvases through shared buffers from PictureGlobals. Each colour
 * routine stores the slider's amount in AdjustAmount, computes WorkingPicture from the source at
 * the target canvas's size, and then makes that buffer the canvas's background. Each turn copies
 * the canvas's picture into RotationSource and turns it into RotationResult. A quarter turn
 * resizes the canvas to the swapped size before the result is shown. The flips redraw the canvas's
 * own picture with a negative extent.
 */
#include "picture/CanvasAdjustments.h"

#include "picture/PictureGlobals.h"
#include "picture/pixels/ColourRoutines.h"
#include "picture/pixels/Rotations.h"

#include <QAbstractSlider>

#include <cmath>

namespace vornakel {

void setCanvasPicture(Canvas& canvas, const BmpImage& picture)
{
    canvas.clear();
    canvas.setBackgroundPicture(picture);
}

// Position 100 gives 0, 150 gives 50, and 40 gives -60.
int sliderAmount(const QAbstractSlider& slider) { return int(std::trunc(double(slider.value()) - 100.0)); }

namespace {

// The frame every colour routine runs: the amount from the slider, the rule from the source over
// the canvas's size, the result shown by the target. The rule leaves the source as it is, so it
// needs no copy of its own.
template <class Rule>
void runColourRoutine(const BmpImage& source, Canvas& target, const QAbstractSlider& slider, Rule&& rule)
{
    // The amount is kept in the shared global, so it stays readable after the routine returns.
    AdjustAmount = sliderAmount(slider);
    // The size comes from the target canvas and not from the source, because the pixel rules take
    // the picture as the canvas's size.
    WorkingPicture = rule(source, target.width(), target.height(), AdjustAmount);
    setCanvasPicture(target, WorkingPicture);
}

} // namespace

void ApplySaturation(const BmpImage& source, Canvas& target, const QAbstractSlider& slider)
{
    runColourRoutine(source, target, slider, [](const BmpImage& s, int w, int h, int amount) {
        return pixels::ApplySaturation(s, w, h, amount);
    });
}

void ApplyBrightness(const BmpImage& source, Canvas& target, const QAbstractSlider& slider)
{
    runColourRoutine(source, target, slider, [](const BmpImage& s, int w, int h, int amount) {
        return pixels::ApplyBrightness(s, w, h, amount);
    });
}

void ApplyContrast(const BmpImage& source, Canvas& target, const QAbstractSlider& slider)
{
    runColourRoutine(source, target, slider, [](const BmpImage& s, int w, int h, int amount) {
        return pixels::ApplyContrast(s, w, h, amount);
    });
}

// channelOffset is captured by value, so the rule keeps the same four arguments as the other
// colour routines.
void ApplyChannelShift(const BmpImage& source, Canvas& target, const QAbstractSlider& slider, int channelOffset)
{
    runColourRoutine(source, target, slider, [channelOffset](const BmpImage& s, int w, int h, int amount) {
        return pixels::ApplyChannelShift(s, w, h, amount, channelOffset);
    });
}

namespace {

template <class Turn>
void turnCanvas(Canvas& canvas, bool swapsSize, Turn&& turn)
{
    // The picture and both sides are read before moveControl, which changes the canvas's size for
    // quarter turns.
    RotationSource = canvas.picture();
    const int w = canvas.width(), h = canvas.height();
    RotationResult = turn(RotationSource, w, h);
    // A 300 by 200 canvas becomes 200 by 300 for a quarter turn. The empty arguments leave its
    // left and top as they were.
    if (swapsSize)
        moveControl(canvas, {}, {}, h, w);
    // The result is shown only after the resize, so the background fits the new size.
    setCanvasPicture(canvas, RotationResult);
}

} // namespace

void RotatePictureLeft(Canvas& canvas)
{
    turnCanvas(canvas, true, [](const BmpImage& s, int w, int h) { return pixels::RotatePictureLeft(s, w, h); });
}

void RotatePictureRight(Canvas& canvas)
{
    turnCanvas(canvas, true, [](const BmpImage& s, int w, int h) { return pixels::RotatePictureRight(s, w, h); });
}

void RotatePicture180(Canvas& canvas)
{
    turnCanvas(canvas, false, [](const BmpImage& s, int w, int h) { return pixels::RotatePicture180(s, w, h); });
}

void mirrorLeftRight(Canvas& canvas)
{
    const Picture picture = Picture::load(canvas.picture());
    const int width = picture.width();
    // Drawing from x = width with a width of -width lays the picture right to left. For a width of
    // 300, pixel column 0 lands at x 300.
    canvas.drawPicture(picture, width, 0, -width);
}

void mirrorTopBottom(Canvas& canvas)
{
    const Picture picture = Picture::load(canvas.picture());
    const int height = picture.height();
    // Drawing from y = height with a height of -height turns the picture upside down over the same
    // area.
    canvas.drawPicture(picture, 0, height, {}, -height);
}

void ApplyFlips(Canvas& canvas)
{
    // Setting both flags mirrors both axes, which gives the same picture as a half turn.
    if (FlipVertical != 0)
        mirrorTopBottom(canvas);
    if (FlipHorizontal != 0)
        mirrorLeftRight(canvas);
}

} // namespace vornakel
