// Save as: EditorCanvas's picture through MainWindow's PictureSaveDialog, in any of the ten formats.
#include "app/saving/SavePicture.h"
#include "picture/PictureProcessorWindow.h"

namespace vornakel {

void PictureProcessorWindow::saveAs() { SavePictureAs(this, *canvas_); }

} // namespace vornakel
