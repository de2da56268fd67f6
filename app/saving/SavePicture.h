#pragma once
// Saving a canvas's picture under a name the user picks, in the format its extension names.
#include "platform/Dialogs.h"

class QWidget;

namespace vornakel {

class Canvas;

// The settings of PictureSaveDialog, the one save dialog used for every canvas's picture.
FileDialogSpec pictureSaveDialogSpec();

// Asks for a file name and writes the canvas's picture there: BMP directly, the other nine formats
// converted from "temp.bmp" in the folder for temporary files. The extension is compared
// case-sensitively; a name whose extension names no format saves nothing. Failures are silent.
void SavePictureAs(QWidget* window, Canvas& canvas);

} // namespace vornakel
