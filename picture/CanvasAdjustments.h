#pragma once
// The picture processor's routines on canvases: the colour routines take a source picture and a
// target canvas and read their amount from a slider; the turns and flips change a canvas in place.
// The picture's size is always the canvas's, as the pixel rules expect.
#include "platform/Canvas.h"
#include "platform/core/BmpImage.h"

class QAbstractSlider;

namespace vornakel {

// Makes the picture what the canvas shows: drawings are dropped, the picture becomes its background.
void setCanvasPicture(Canvas& canvas, const BmpImage& picture);

// The slider's amount: its position less 100, truncated.
int sliderAmount(const QAbstractSlider& slider);

void ApplySaturation(const BmpImage& source, Canvas& target, const QAbstractSlider& slider);
void ApplyBrightness(const BmpImage& source, Canvas& target, const QAbstractSlider& slider);
void ApplyContrast(const BmpImage& source, Canvas& target, const QAbstractSlider& slider);
// channelOffset: 54 blue, 55 green, 56 red.
void ApplyChannelShift(const BmpImage& source, Canvas& target, const QAbstractSlider& slider, int channelOffset);

// Quarter turns give the canvas the swapped size (left and top kept); the half turn keeps it.
void RotatePictureLeft(Canvas& canvas);
void RotatePictureRight(Canvas& canvas);
void RotatePicture180(Canvas& canvas);

// Mirrored draws of what the canvas shows over its own area.
void mirrorLeftRight(Canvas& canvas);
void mirrorTopBottom(Canvas& canvas);
// Top to bottom when FlipVertical is set, then left to right when FlipHorizontal is set.
void ApplyFlips(Canvas& canvas);

} // namespace vornakel
