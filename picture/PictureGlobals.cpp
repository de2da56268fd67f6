/*
 * Defines the processor's shared state with its starting values: empty buffers, zero flags and
 * sizes, and a ratio of 0. FreePictureGlobals empties each of the five picture buffers and then
 * asks for its capacity back with shrink_to_fit, because clear alone keeps the storage.
 */
#include "picture/PictureGlobals.h"

namespace vornakel {

BmpImage UndoPicture;
BmpImage RedoPicture;
int LastChangeResized = 0;
PictureSize UndoSize;
PictureSize RedoSize;

int AdjustMode = 0;
int AdjustAmount = 0;
int PreviewAngle = 0;
int FlipVertical = 0;
int FlipHorizontal = 0;

BmpImage WorkingPicture;
BmpImage RotationSource;
BmpImage RotationResult;

float AspectRatio = 0.0f;
int WidthBoxHasFocus = 0;
int HeightBoxHasFocus = 0;

void FreePictureGlobals()
{
    for (BmpImage* buffer : {&UndoPicture, &RedoPicture, &WorkingPicture, &RotationSource, &RotationResult}) {
        buffer->clear();
        buffer->shrink_to_fit();
    }
}

} // namespace vornakel
