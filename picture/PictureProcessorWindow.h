#pragma once
// PictureProcessorWindow: the picture editor with EditorToolbar, EditorCanvas inside the clipping
// EditorPictureBox, two scroll bars, and the one level of undo and redo.
#include "picture/PictureGlobals.h"
#include "platform/Canvas.h"
#include "platform/ScrollBar.h"

#include <QDialog>
#include <QToolButton>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QToolBar;

namespace vornakel {

// A tool button whose drop-down arrow reports itself instead of opening the menu by itself.
class DropDownToolButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    QRect arrowRect() const;
signals:
    void dropDownPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class PictureProcessorWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 16;
    static constexpr int kOpenButton = 0;
    static constexpr int kSaveAsButton = 1;
    static constexpr int kUndoButton = 3;
    static constexpr int kRedoButton = 4;
    static constexpr int kResizeButton = 6;
    static constexpr int kRotateButton = 7;
    static constexpr int kFlipButton = 8;
    static constexpr int kNegativeButton = 10;
    static constexpr int kSaturationButton = 11;
    static constexpr int kBrightnessButton = 12;
    static constexpr int kContrastButton = 13;
    static constexpr int kCloseButton = 15;

    // Loads the window and runs OnEditorCreated with the main window's canvas.
    explicit PictureProcessorWindow(Canvas& mainCanvas, QWidget* parent = nullptr);

    QToolBar* editorToolbar() const { return toolbar_; }
    // The button's action (separators included), by 0-based index.
    QAction* editorButton(int index) const { return buttons_.at(std::size_t(index)); }
    DropDownToolButton* saturationButton() const { return saturationButton_; }
    QMenu* channelMenu() const { return channelMenu_; }
    QWidget* editorPictureBox() const { return pictureBox_; }
    Canvas* editorCanvas() const { return canvas_; }
    QScrollBar* editorHScrollBar() const { return hScrollBar_; }
    QScrollBar* editorVScrollBar() const { return vScrollBar_; }

    // The scroll values as CentreEditorCanvas computed them (or as the bars last moved); they may be
    // negative, while the bars themselves never go below 0.
    int hScrollMaximum() const { return hScrollBar_->computedMaximum(); }
    int vScrollMaximum() const { return vScrollBar_->computedMaximum(); }
    int hScrollPosition() const { return hScrollPosition_; }
    int vScrollPosition() const { return vScrollPosition_; }

    void OnEditorCreated(Canvas& mainCanvas);
    void OnEditorResized();
    void OnEditorHScroll();
    void OnEditorVScroll();
    // Centres EditorCanvas in EditorPictureBox, then sets both bars' maxima, then their positions.
    void CentreEditorCanvas();

    void OnEditorToolbarClick(int index);
    void OnEditorToolbarDropDown();
    void OnEditorMenuRed();
    void OnEditorMenuGreen();
    void OnEditorMenuBlue();

    // True (after telling the user) when EditorCanvas holds no picture: at most 2 by 2 pixels.
    bool refusesMissingPicture();

    // Records one change of EditorCanvas in the undo model: the picture before it, the change, the
    // sizes when it gave the canvas a new size (then re-centred), the picture after it.
    enum class Change { KeepsSize, NewSize };
    void recordChange(Change kind, const std::function<void()>& change);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreCanvasInBox();
    void setScrollMaxima();
    void setScrollPositions();
    void fitPictureBoxToClientArea();
    void drawWholePicture(const BmpImage& bytes);
    // Undo and redo: the recorded size first when the last change resized the canvas.
    void showRecordedPicture(const PictureSize& size, const BmpImage& picture);

    void openPicture();
    void saveAs();
    void undo();
    void redo();
    void makeNegative();
    void openAdjustDialog(int mode); // after the no-picture test
    void showAdjustDialog(int mode);
    void openResizeDialog();

    QToolBar* toolbar_;
    std::array<QAction*, kButtonCount> buttons_{};
    DropDownToolButton* saturationButton_;
    QMenu* channelMenu_;
    QWidget* pictureBox_;
    Canvas* canvas_;
    ScrollBar* hScrollBar_;
    ScrollBar* vScrollBar_;
    int centredLeft_ = 0;
    int centredTop_ = 0;
    int hScrollPosition_ = 0;
    int vScrollPosition_ = 0;
};

// Repaints what is pending, before and after the long steps of the dialogs' OK commands.
void repaintPictureWindows();

// Opens PictureProcessorWindow modal over parent, starting with mainCanvas's picture.
void openPictureProcessor(QWidget* parent, Canvas& mainCanvas);

} // namespace vornakel
