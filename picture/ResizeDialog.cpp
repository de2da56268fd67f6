/*
 * Asks for a new size of EditorCanvas and applies it as one undoable change. A focus filter marks
 * which box the user is in, through WidthBoxHasFocus and HeightBoxHasFocus. While keep-aspect is
 * on, edits in the focused width or height box rewrite the other box through AspectRatio, and
 * edits in the ratio box set AspectRatio and recompute the height. OK truncates both sides and
 * checks them against the limits. It then records a NewSize change that stretches UndoPicture onto
 * the canvas at the new size.
 */
#include "picture/ResizeDialog.h"

#include "picture/PictureGlobals.h"
#include "picture/PictureProcessorWindow.h"
#include "platform/Dialogs.h"
#include "platform/core/PictureLimits.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace vornakel {

namespace {

// %1: the longest side; %2: the most pixels in all.
const char* const kBadSizeMessage = "请输入有效的宽度和高度:每边1到%1像素,总共不超过%2像素。图片没有改变。";

// std::round rounds halves away from zero, so 133.4 shows as 133 and 133.5 as 134.
QString wholeNumberText(double value) { return QString::number(std::round(value), 'f', 0); }

// Places the caption, an edit box starting at 0 and the unit label in a row at top, and returns
// the box.
QLineEdit* addRow(QGroupBox* group, int top, const QString& caption, const QString& unit)
{
    auto* label = new QLabel(caption, group);
    label->setGeometry(12, top + 3, 34, 18);
    auto* box = new QLineEdit(QStringLiteral("0"), group);
    box->setGeometry(52, top, 80, 22);
    auto* unitLabel = new QLabel(unit, group);
    unitLabel->setGeometry(138, top + 3, 40, 18);
    return box;
}

} // namespace

// Surrounding spaces are trimmed. Text that is no number, or a value that is infinite or NaN,
// gives nullopt.
std::optional<double> boxNumber(const QLineEdit& box)
{
    bool ok = false;
    const double value = box.text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// The height box takes the width box's number over AspectRatio; a width that is no number leaves it.
void heightFromWidth(const QLineEdit& widthBox, QLineEdit& heightBox)
{
    // A width of 400 with a ratio of 1.5 gives 266.67, shown as 267.
    if (const auto width = boxNumber(widthBox))
        heightBox.setText(wholeNumberText(*width / double(AspectRatio)));
}

} // namespace

ResizeDialog::ResizeDialog(PictureProcessorWindow& editor) : QDialog(nullptr), editor_(editor)
{
    setWindowTitle(QStringLiteral("图片处理器---调整大小"));
    resize(315, 160);

    sizeGroup_ = new QGroupBox(QStringLiteral("新尺寸"), this);
    sizeGroup_->setGeometry(8, 6, 216, 130);
    widthBox_ = addRow(sizeGroup_, 22, QStringLiteral("宽度"), QStringLiteral("像素"));
    heightBox_ = addRow(sizeGroup_, 56, QStringLiteral("高度"), QStringLiteral("像素"));
    keepAspectCheckBox_ = new QCheckBox(QStringLiteral("保持外观比例"), sizeGroup_);
    keepAspectCheckBox_->setGeometry(8, 92, 104, 22);
    keepAspectCheckBox_->setChecked(true);
    ratioBox_ = new QLineEdit(QStringLiteral("0"), sizeGroup_);
    ratioBox_->setGeometry(114, 92, 56, 22);
    auto* ratioUnit = new QLabel(QStringLiteral("比 1"), sizeGroup_);
    ratioUnit->setGeometry(174, 95, 36, 18);

    okButton_ = new QPushButton(QStringLiteral("确 定"), this);
    okButton_->setGeometry(234, 14, 72, 24);
    okButton_->setAutoDefault(false);
    cancelButton_ = new QPushButton(QStringLiteral("取 消"), this);
    cancelButton_->setGeometry(234, 46, 72, 24);
    cancelButton_->setAutoDefault(false);

    for (QLineEdit* box : {widthBox_, heightBox_, ratioBox_})
        box->installEventFilter(this);
    connect(widthBox_, &QLineEdit::textEdited, this, &ResizeDialog::OnWidthTextChanged);
    connect(heightBox_, &QLineEdit::textEdited, this, &ResizeDialog::OnHeightTextChanged);
    connect(ratioBox_, &QLineEdit::textEdited, this, &ResizeDialog::OnRatioTextChanged);
    connect(keepAspectCheckBox_, &QCheckBox::clicked, this, &ResizeDialog::OnKeepAspectClicked);
    connect(okButton_, &QPushButton::clicked, this, &ResizeDialog::OnResizeOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &ResizeDialog::OnResizeCancelClicked);

    OnResizeDialogCreated();
}

void ResizeDialog::OnResizeDialogCreated()
{
    // The client area 145 pixels high; the width as the form gives it.
    resize(width(), 145);
    const Canvas& canvas = *editor_.editorCanvas();
    widthBox_->setText(QString::number(canvas.width()));
    heightBox_->setText(QString::number(canvas.height()));
    // A canvas without height has no ratio: AspectRatio keeps its value rather than divide by zero.
    if (canvas.height() > 0)
        AspectRatio = float(double(canvas.width()) / double(canvas.height()));
    ratioBox_->setText(QString::number(double(AspectRatio), 'f', 3));
    widthBox_->setFocus();
    OnWidthBoxFocused(); // also while the dialog is not shown yet and so gets no focus event
}

void ResizeDialog::OnWidthBoxFocused()
{
    WidthBoxHasFocus = 1;
    HeightBoxHasFocus = 0;
    widthBox_->selectAll();
}

void ResizeDialog::OnHeightBoxFocused()
{
    WidthBoxHasFocus = 0;
    HeightBoxHasFocus = 1;
    heightBox_->selectAll();
}

void ResizeDialog::OnRatioBoxFocused()
{
    WidthBoxHasFocus = 0;
    HeightBoxHasFocus = 0;
    ratioBox_->selectAll();
}

// While the user types, a text that is no number, or a ratio of 0 or less, leaves the other boxes
// as they are; OK refuses what is still not a size.
void ResizeDialog::OnWidthTextChanged()
{
    // textEdited fires only on the user's typing and not on setText, so the boxes rewritten here
    // do not trigger each other in turn.
    if (!keepAspectCheckBox_->isChecked() || WidthBoxHasFocus != 1 || !(AspectRatio > 0.0f))
        return;
    heightFromWidth(*widthBox_, *heightBox_);
}

void ResizeDialog::OnHeightTextChanged()
{
    if (!keepAspectCheckBox_->isChecked() || HeightBoxHasFocus != 1 || !(AspectRatio > 0.0f))
        return;
    if (const auto height = boxNumber(*heightBox_))
        widthBox_->setText(wholeNumberText(*height * double(AspectRatio)));
}

void ResizeDialog::OnRatioTextChanged()
{
    if (!keepAspectCheckBox_->isChecked())
        return;
    const auto ratio = boxNumber(*ratioBox_);
    // The ratio is tested again as a float, because a double such as 1e40 becomes infinite and
    // 1e-50 becomes 0 once converted.
    if (!ratio || !(float(*ratio) > 0.0f) || !std::isfinite(float(*ratio)))
        return;
    AspectRatio = float(*ratio);
    heightFromWidth(*widthBox_, *heightBox_);
}

// The ratio box can be edited only while keep-aspect is checked.
void ResizeDialog::OnKeepAspectClicked() { ratioBox_->setEnabled(keepAspectCheckBox_->isChecked()); }

void ResizeDialog::OnResizeOkClicked()
{
    const auto width = boxNumber(*widthBox_), height = boxNumber(*heightBox_);
    // Text that is no number becomes 0 and fails the test below. Fractions are cut off, so 199.9
    // becomes 199.
    const auto side = [](const std::optional<double>& value) { return value ? std::trunc(*value) : 0.0; };
    const double newWidth = side(width), newHeight = side(height);
    Canvas& canvas = *editor_.editorCanvas();
    // A picture the program holds can keep its size: the pixel limit is for growing beyond it.
    const double mostPixels = std::max(kMaxPixels, double(canvas.width()) * double(canvas.height()));
    if (newWidth < 1 || newHeight < 1 || newWidth > kMaxPictureSide || newHeight > kMaxPictureSide ||
        newWidth * newHeight > mostPixels) {
        // The message shows the pixel bound that was actually used, which may be the canvas's own
        // count.
        showMessageBox(this, QString::fromUtf8(kBadSizeMessage).arg(kMaxPictureSide).arg(mostPixels, 0, 'f', 0), 16);
        return;
    }
    repaintPictureWindows();
    // The canvas is hidden during the change and windows are repainted before and after it, so the
    // intermediate states are not drawn.
    canvas.setVisible(false);
    editor_.recordChange(PictureProcessorWindow::Change::NewSize, [&] {
        // The picture is loaded from UndoPicture, which recordChange has just set to the canvas's
        // picture, and it is then drawn stretched to the new size.
        const Picture picture = Picture::load(UndoPicture);
        moveControl(canvas, {}, {}, int(newWidth), int(newHeight));
        canvas.drawPicture(picture, 0, 0, canvas.width(), canvas.height());
    });
    canvas.setVisible(true);
    repaintPictureWindows();
    accept();
}

void ResizeDialog::OnResizeCancelClicked() { reject(); }

bool ResizeDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only FocusIn is acted on, and each event still goes on to QDialog's filter, so the boxes
    // take focus as usual.
    if (event->type() == QEvent::FocusIn) {
        if (watched == widthBox_)
            OnWidthBoxFocused();
        else if (watched == heightBox_)
            OnHeightBoxFocused();
        else if (watched == ratioBox_)
            OnRatioBoxFocused();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vornakel
