/*
 * Builds the editor window from the kButtons table and places the canvas inside the picture box,
 * with a scroll bar beside it and one below. The saturation action sits on a DropDownToolButton
 * whose arrow opens the channel menu through the window. Layout always runs in the same order: fit
 * the box, centre the canvas, set the bars' maxima, then set their positions from the centred
 * offsets. The constructor and every resize go through this order. The scroll handlers move the
 * canvas to the negative of the bar's value, and only when the canvas is larger than the box on
 * that axis.
 */
#include "picture/PictureProcessorWindow.h"

#include "picture/PictureGlobals.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QToolBar>

namespace vornakel {

namespace {

// This thickness places the bars and is also taken off the box's width and height, so the box and
// the bars never overlap.
constexpr int kScrollBarThickness = 16;

// A row with a null caption becomes a separator, and its tooltip and flag go unused.
struct ButtonSpec {
    const char* caption; // nullptr: a separator
    const char* tooltip;
    bool enabledAtLoad;
};

// The rows must match the index constants in the header; for example, row 11 is the saturation
// button and row 3 is undo. Undo and redo start disabled.
constexpr std::array<ButtonSpec, PictureProcessorWindow::kButtonCount> kButtons{{
    {"打开", "打开一幅图片", true},
    {"另存为", "图片另存为", true},
    {nullptr, nullptr, true},
    {"撤消", "撤消", false},
    {"重做", "重做", false},
    {nullptr, nullptr, true},
    {"调整大小", "调整图片大小", true},
    {"旋转", "旋转图片", true},
    {"翻转", "翻转图片", true},
    {nullptr, nullptr, true},
    {"底片", "底片效果", true},
    {"饱和度", "饱和度调整", true},
    {"亮度", "亮度调整", true},
    {"对比度", "对比度调整", true},
    {nullptr, nullptr, true},
    {"退出", "退出图片处理器", true},
}};

} // namespace

QRect DropDownToolButton::arrowRect() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

// A left press on the arrow in MenuButtonPopup mode emits the signal and skips the base handler,
// so the menu does not open by itself. Any other press goes to QToolButton as usual.
void DropDownToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && popupMode() == MenuButtonPopup &&
        arrowRect().contains(event->position().toPoint())) {
        emit dropDownPressed();
        return;
    }
    QToolButton::mousePressEvent(event);
}

PictureProcessorWindow::PictureProcessorWindow(Canvas& mainCanvas, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Vornakel---图片处理器"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(false);

    channelMenu_ = new QMenu(QStringLiteral("基色调整"), this);
    connect(channelMenu_->addAction(QStringLiteral("红色调整")), &QAction::triggered, this,
            &PictureProcessorWindow::OnEditorMenuRed);
    connect(channelMenu_->addAction(QStringLiteral("绿色调整")), &QAction::triggered, this,
            &PictureProcessorWindow::OnEditorMenuGreen);
    connect(channelMenu_->addAction(QStringLiteral("蓝色调整")), &QAction::triggered, this,
            &PictureProcessorWindow::OnEditorMenuBlue);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("EditorToolbar"));
    toolbar_->setGeometry(8, 8, 794, 40);
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button is created before the loop, so the loop can put the saturation action on it and
    // add it with addWidget instead of addAction.
    saturationButton_ = new DropDownToolButton(toolbar_);
    for (int index = 0; index < kButtonCount; ++index) {
        const ButtonSpec& spec = kButtons[std::size_t(index)];
        QAction* action = nullptr;
        if (!spec.caption) {
            action = toolbar_->addSeparator();
        } else {
            action = new QAction(QString::fromUtf8(spec.caption), this);
            action->setToolTip(QString::fromUtf8(spec.tooltip));
            action->setEnabled(spec.enabledAtLoad);
            // index is captured by value, so each action reports its own position to
            // OnEditorToolbarClick.
            connect(action, &QAction::triggered, this, [this, index] { OnEditorToolbarClick(index); });
            if (index == kSaturationButton) {
                saturationButton_->setDefaultAction(action);
                saturationButton_->setMenu(channelMenu_);
                saturationButton_->setPopupMode(QToolButton::MenuButtonPopup);
                saturationButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
                toolbar_->addWidget(saturationButton_);
            } else {
                toolbar_->addAction(action);
            }
        }
        // Separator actions are stored too, so buttons_ keeps the same indices as kButtons.
        buttons_[std::size_t(index)] = action;
    }
    connect(saturationButton_, &DropDownToolButton::dropDownPressed, this,
            &PictureProcessorWindow::OnEditorToolbarDropDown);

    pictureBox_ = new QWidget(this);
    pictureBox_->setObjectName(QStringLiteral("EditorPictureBox"));
    pictureBox_->setGeometry(0, 38, 546, 339);
    canvas_ = new Canvas(pictureBox_);
    canvas_->setObjectName(QStringLiteral("EditorCanvas"));
    canvas_->setGeometry(0, 0, 54, 40);
    // Native, so that the edited picture can be found and read from outside.
    canvas_->setAttribute(Qt::WA_NativeWindow);

    hScrollBar_ = new ScrollBar(Qt::Horizontal, this);
    hScrollBar_->setGeometry(0, 378, 546, kScrollBarThickness);
    vScrollBar_ = new ScrollBar(Qt::Vertical, this);
    vScrollBar_->setGeometry(547, 38, kScrollBarThickness, 339);
    connect(hScrollBar_, &QScrollBar::valueChanged, this, &PictureProcessorWindow::OnEditorHScroll);
    connect(vScrollBar_, &QScrollBar::valueChanged, this, &PictureProcessorWindow::OnEditorVScroll);

    setGeometry(50, 50, 800, 570);
    OnEditorCreated(mainCanvas);
}

void PictureProcessorWindow::centreCanvasInBox()
{
    // In device pixels, the canvas's own unit.
    const QSize box = pixelSize(*pictureBox_);
    // The offsets are kept because setScrollPositions derives the bars' positions from them.
    centredLeft_ = centredOffset(box.width(), canvas_->width());
    centredTop_ = centredOffset(box.height(), canvas_->height());
    moveControl(*canvas_, centredLeft_, centredTop_);
}

void PictureProcessorWindow::setScrollMaxima()
{
    const QSize box = pixelSize(*pictureBox_);
    // For a canvas 800 wide in a box 546 wide, the maximum is 800 - 546 + 3 = 257. A canvas
    // narrower than the box gives a negative maximum.
    hScrollBar_->setComputedMaximum(canvas_->width() - box.width() + 3);
    vScrollBar_->setComputedMaximum(canvas_->height() - box.height() + 3);
}

void PictureProcessorWindow::setScrollPositions()
{
    // From the place just centred: lowering a maximum may already have moved the canvas.
    hScrollBar_->setValue(-centredLeft_);
    // The stored position is the negative of the centred offset: a canvas placed at left -127
    // gives position 127.
    hScrollPosition_ = -centredLeft_;
    vScrollBar_->setValue(-centredTop_);
    vScrollPosition_ = -centredTop_;
}

void PictureProcessorWindow::CentreEditorCanvas()
{
    // The order matters, because setScrollPositions reads the offsets that centreCanvasInBox has
    // just computed.
    centreCanvasInBox();
    setScrollMaxima();
    setScrollPositions();
}

void PictureProcessorWindow::fitPictureBoxToClientArea()
{
    // The box takes the window's width less one bar, and its height from its own top down to one
    // bar above the bottom.
    moveControl(*pictureBox_, {}, {}, width() - kScrollBarThickness,
                height() - pictureBox_->y() - kScrollBarThickness);
}

void PictureProcessorWindow::OnEditorCreated(Canvas& mainCanvas)
{
    LastChangeResized = 0;
    fitPictureBoxToClientArea();
    // The canvas takes the main canvas's size before it is centred and drawn on.
    moveControl(*canvas_, {}, {}, mainCanvas.width(), mainCanvas.height());
    centreCanvasInBox();
    UndoPicture.clear();
    RedoPicture.clear();
    // The picture is copied only when both sides exceed 2; otherwise the history stays empty and
    // nothing is drawn.
    if (canvas_->width() > 2 && canvas_->height() > 2) {
        UndoPicture = mainCanvas.picture();
        drawWholePicture(UndoPicture);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void PictureProcessorWindow::OnEditorResized()
{
    const std::array<QWidget*, 3> controls{pictureBox_, vScrollBar_, hScrollBar_};
    // The box and bars are hidden while they are moved and resized, and shown again once all are
    // placed.
    for (QWidget* control : controls)
        control->setVisible(false);
    fitPictureBoxToClientArea();
    centreCanvasInBox();
    // The horizontal bar runs along the bottom as wide as the box; the vertical bar stands at the
    // right as tall as the box.
    moveControl(*hScrollBar_, 0, height() - kScrollBarThickness, pictureBox_->width());
    moveControl(*vScrollBar_, width() - kScrollBarThickness, pictureBox_->y(), {}, pictureBox_->height());
    setScrollMaxima();
    setScrollPositions();
    for (QWidget* control : controls)
        control->setVisible(true);
}

void PictureProcessorWindow::OnEditorHScroll()
{
    // A canvas no wider than the box keeps its centred place, even when setScrollPositions changes
    // the bar's value.
    if (canvas_->width() > pixelSize(*pictureBox_).width()) {
        hScrollPosition_ = hScrollBar_->value();
        // A position of 100 puts the canvas's left edge at -100, showing its columns from 100
        // onward.
        moveControl(*canvas_, -hScrollPosition_);
    }
}

void PictureProcessorWindow::OnEditorVScroll()
{
    if (canvas_->height() > pixelSize(*pictureBox_).height()) {
        vScrollPosition_ = vScrollBar_->value();
        moveControl(*canvas_, {}, -vScrollPosition_);
    }
}

void PictureProcessorWindow::resizeEvent(QResizeEvent* event)
{
    // The base class handles the event first, then the layout is rebuilt for the new size.
    QDialog::resizeEvent(event);
    OnEditorResized();
}

// Pending paints run, but clicks and keys are left queued, so none reach the windows during the
// long steps.
void repaintPictureWindows() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void openPictureProcessor(QWidget* parent, Canvas& mainCanvas)
{
    // The window lives on the stack and is destroyed once runModal returns.
    PictureProcessorWindow window(mainCanvas, parent);
    runModal(window);
}

} // namespace vornakel
