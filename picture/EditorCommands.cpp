// EditorToolbar's commands, ChannelMenu and the undo model of PictureProcessorWindow.
#include "picture/AdjustDialog.h"
#include "picture/PictureGlobals.h"
#include "picture/PictureProcessorWindow.h"
#include "picture/ResizeDialog.h"
#include "platform/Dialogs.h"
#include "platform/core/Files.h"
#include "platform/core/PictureLimits.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolBar>

namespace vornakel {

namespace {

const char* const kNoPictureMessage = "没有需要处理的图片,请先打开一幅图片！";
const char* const kUnreadablePictureMessage = "无法打开这个文件:它不能读取,或者不是BMP、JPEG或GIF图片。原来的图片保持不变。";
const char* const kCutShortPictureMessage = "无法打开这个文件:BMP图片的像素数据不完整,文件可能被截断了。原来的图片保持不变。";
// %1 x %2: the picture's size; %3, %4: the limits.
const char* const kTooLargePictureMessage =
    "无法打开这个文件:图片太大(%1×%2像素)。能打开的图片每边最多%3像素,总共最多%4像素。原来的图片保持不变。";

// TooLarge fills the four placeholders with the picture's width and height and the two limits.
// CutShort has its own text, and any other problem gets the unreadable-file text.
QString refusalMessage(const LoadedPicture& loaded)
{
    switch (loaded.problem) {
    case LoadedPicture::Problem::CutShort: return QString::fromUtf8(kCutShortPictureMessage);
    case LoadedPicture::Problem::TooLarge:
        return QString::fromUtf8(kTooLargePictureMessage)
            .arg(loaded.width)
            .arg(loaded.height)
            .arg(kMaxPictureSide)
            .arg(kMaxPicturePixels);
    default: return QString::fromUtf8(kUnreadablePictureMessage);
    }
}

FileDialogSpec pictureOpenDialog()
{
    return {QStringLiteral("保存抓屏图片"), QStringLiteral("未命名"),
            QStringLiteral("图象文件(*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif"), QString(), QString()};
}

} // namespace

// Either side above 2 counts as a picture, so a 3 by 1 canvas passes. Only a canvas at most 2 by 2
// is refused.
bool PictureProcessorWindow::refusesMissingPicture()
{
    if (canvas_->width() > 2 || canvas_->height() > 2)
        return false;
    showMessageBox(this, QString::fromUtf8(kNoPictureMessage), 64);
    return true;
}

void PictureProcessorWindow::drawWholePicture(const BmpImage& bytes)
{
    canvas_->drawPicture(Picture::load(bytes), 0, 0);
}

// UndoPicture is set before change() runs, so a change may read it as its source, as the negative
// and the resize do.
void PictureProcessorWindow::recordChange(Change kind, const std::function<void()>& change)
{
    UndoPicture = canvas_->picture();
    const PictureSize before{canvas_->width(), canvas_->height()};
    change();
    // Only a resize keeps both sizes, so that undo and redo can give the canvas back its size.
    // Centring follows because the canvas's size changed.
    if (kind == Change::NewSize) {
        UndoSize = before;
        RedoSize = {canvas_->width(), canvas_->height()};
        LastChangeResized = 1;
        CentreEditorCanvas();
    } else {
        LastChangeResized = 0;
    }
    RedoPicture = canvas_->picture();
    // There is one level: a new change makes the old redo unreachable, so redo is disabled and
    // undo enabled.
    buttons_[kUndoButton]->setEnabled(true);
    buttons_[kRedoButton]->setEnabled(false);
}

// index is the button's position in kButtons, and separators fall to the default case. Save as and
// resize make the picture test here; the adjust pages make it in openAdjustDialog, and the
// negative in makeNegative.
void PictureProcessorWindow::OnEditorToolbarClick(int index)
{
    switch (index) {
    case kOpenButton: openPicture(); break;
    case kSaveAsButton:
        if (!refusesMissingPicture())
            saveAs();
        break;
    case kUndoButton: undo(); break;
    case kRedoButton: redo(); break;
    case kResizeButton:
        if (!refusesMissingPicture())
            openResizeDialog();
        break;
    case kRotateButton: openAdjustDialog(AdjustDialog::kRotatePage); break;
    case kFlipButton: openAdjustDialog(AdjustDialog::kFlipPage); break;
    case kNegativeButton: makeNegative(); break;
    case kSaturationButton: openAdjustDialog(AdjustDialog::kSaturationPage); break;
    case kBrightnessButton: openAdjustDialog(AdjustDialog::kBrightnessPage); break;
    case kContrastButton: openAdjustDialog(AdjustDialog::kContrastPage); break;
    // Closing with Accepted returns from runModal in openPictureProcessor.
    case kCloseButton: done(QDialog::Accepted); break;
    default: break; // separators
    }
}

void PictureProcessorWindow::openPicture()
{
    const auto path = askOpenFileName(this, pictureOpenDialog());
    if (!path)
        return;
    // The read is limited to kMaxPictureFileBytes, so a huge file is refused before any decoding.
    BoundedRead file = readRegularFile(path->toStdString(), kMaxPictureFileBytes);
    if (file.problem != BoundedRead::Problem::None) {
        // A FIFO, a device or a file no picture could fill is no picture; nothing waits on it.
        showMessageBox(this, QString::fromUtf8(kUnreadablePictureMessage), 16);
        return;
    }
    std::vector<std::uint8_t> bytes = std::move(file.bytes);
    // loadChecked reports why it refused, and refusalMessage turns that reason into text.
    const LoadedPicture loaded = Picture::loadChecked(bytes);
    if (loaded.picture.isNull()) {
        // Keep the picture and the undo state as they are rather than show an empty, partial or
        // cut picture.
        showMessageBox(this, refusalMessage(loaded), 16);
        return;
    }
    const Picture& picture = loaded.picture;
    // The opened file starts a fresh history: the last change belonged to another picture, and
    // redrawing it onto this one would mix the two.
    UndoPicture = std::move(bytes);
    RedoPicture.clear();
    LastChangeResized = 0;
    buttons_[kUndoButton]->setEnabled(false);
    buttons_[kRedoButton]->setEnabled(false);
    // The canvas takes the picture's size and is centred before the draw, so the picture fills it
    // exactly.
    moveControl(*canvas_, {}, {}, picture.width(), picture.height());
    CentreEditorCanvas();
    canvas_->drawPicture(picture, 0, 0);
}

void PictureProcessorWindow::showRecordedPicture(const PictureSize& size, const BmpImage& picture)
{
    // LastChangeResized describes the single recorded change, so undo and redo both follow it.
    if (LastChangeResized == 1) {
        moveControl(*canvas_, {}, {}, size.width, size.height);
        CentreEditorCanvas();
    }
    drawWholePicture(picture);
}

void PictureProcessorWindow::undo()
{
    // After undo only redo is enabled, and after redo only undo, so the one change can be toggled
    // back and forth.
    showRecordedPicture(UndoSize, UndoPicture);
    buttons_[kUndoButton]->setEnabled(false);
    buttons_[kRedoButton]->setEnabled(true);
}

void PictureProcessorWindow::redo()
{
    showRecordedPicture(RedoSize, RedoPicture);
    buttons_[kRedoButton]->setEnabled(false);
    buttons_[kUndoButton]->setEnabled(true);
}

void PictureProcessorWindow::makeNegative()
{
    if (refusesMissingPicture())
        return;
    // The change draws UndoPicture, which recordChange stored from the canvas just before, so the
    // change reads the state before it.
    recordChange(Change::KeepsSize, [this] { canvas_->drawPicture(Picture::load(UndoPicture), 0, 0, {}, {}, 2); });
}

void PictureProcessorWindow::openAdjustDialog(int mode)
{
    if (refusesMissingPicture())
        return;
    showAdjustDialog(mode);
}

void PictureProcessorWindow::showAdjustDialog(int mode)
{
    // AdjustMode is set before the dialog is built, so the dialog opens on that page.
    AdjustMode = mode;
    AdjustDialog dialog(*this);
    runModal(dialog);
}

void PictureProcessorWindow::openResizeDialog()
{
    ResizeDialog dialog(*this);
    runModal(dialog);
}

void PictureProcessorWindow::OnEditorToolbarDropDown()
{
    if (refusesMissingPicture())
        return;
    // The menu opens at the bottom edge of the saturation button, in global coordinates, with its
    // left 50 pixels left of the cursor.
    const QPoint buttonBottom = saturationButton_->mapToGlobal(QPoint(0, saturationButton_->height()));
    channelMenu_->popup(QPoint(QCursor::pos().x() - 50, buttonBottom.y()));
}

// These three handlers make no picture test of their own; OnEditorToolbarDropDown makes it before
// it pops up the menu.
void PictureProcessorWindow::OnEditorMenuRed()
{
    showAdjustDialog(AdjustDialog::kRedPage);
}

void PictureProcessorWindow::OnEditorMenuGreen()
{
    showAdjustDialog(AdjustDialog::kGreenPage);
}

void PictureProcessorWindow::OnEditorMenuBlue()
{
    showAdjustDialog(AdjustDialog::kBluePage);
}

} // namespace vornakel
