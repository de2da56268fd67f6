#pragma once
// State of the picture processor that its window, its dialogs and the canvas routines share.
// UI thread only.
#include "platform/core/BmpImage.h"

namespace vornakel {

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The one level of undo and redo.
extern BmpImage UndoPicture;
extern BmpImage RedoPicture;
extern int LastChangeResized; // 1 when the last change gave EditorCanvas a new size
extern PictureSize UndoSize;
extern PictureSize RedoSize;

// AdjustDialog: the page it opens on, the preview's turn and mirror flags.
extern int AdjustMode;
extern int AdjustAmount;
extern int PreviewAngle;
extern int FlipVertical;
extern int FlipHorizontal;

// Buffers of the colour routines and the turns.
extern BmpImage WorkingPicture;
extern BmpImage RotationSource;
extern BmpImage RotationResult;

// ResizeDialog.
extern float AspectRatio;
extern int WidthBoxHasFocus;
extern int HeightBoxHasFocus;

// Releases the picture buffers at exit.
void FreePictureGlobals();

} // namespace vornakel
