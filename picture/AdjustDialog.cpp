/*
 * Shows a before and after preview of one picture adjustment and applies it to the editor's canvas
 * on OK. The constructor lays out two preview canvases, a tab control of eight pages built by
 * buildPage, and OK and Cancel, then OnAdjustDialogCreated opens the page named by AdjustMode and
 * fills the previews. Slider moves, flips and turns change only the after canvas; flips and turns
 * also record themselves in FlipHorizontal, FlipVertical and PreviewAngle. OnAdjustOkClicked
 * reruns the selected page on the editor's canvas inside editor_.recordChange, using those globals
 * and the slider values.
 */
#include "picture/AdjustDialog.h"

#include "picture/AdjustIcons.h"
#include "picture/CanvasAdjustments.h"
#include "picture/PictureGlobals.h"
#include "picture/PictureProcessorWindow.h"
#include "platform/FormScale.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace vornakel {

namespace {

// Side of both square preview canvases, inside 164-pixel boxes; LoadAdjustPreview shrinks the
// before canvas's short side from it.
constexpr int kPreviewSize = 160;
// The middle of the 0 to 200 range that buildPage gives every slider.
constexpr int kSliderStart = 100;

// One entry per tab page in page order: caption becomes the window title, groupText the title of
// the page's group box.
struct PageSpec {
    const char* caption;
    const char* groupText;
    int channelOffset; // 0 on pages that shift no single channel
};

// Indexed by the page constants; the channel offsets reach ApplyChannelShift unchanged through the
// default branch of applyColourPage, which only the red, green and blue pages take.
constexpr std::array<PageSpec, AdjustDialog::kPageCount> kPages{{
    {"图片处理器---饱和度调整", "饱和度", 0},
    {"图片处理器---亮度调整", "亮度", 0},
    {"图片处理器---对比度调整", "对比度", 0},
    {"图片处理器---翻转", "翻转", 0},
    {"图片处理器---旋转", "旋转", 0},
    {"图片处理器---红色调整", "基色调整(红色)", 56},
    {"图片处理器---绿色调整", "基色调整(绿色)", 55},
    {"图片处理器---蓝色调整", "基色调整(蓝色)", 54},
}};

// Six of the eight pages; for the other two, sliders_ and amountLabels_ stay null.
bool isSliderPage(int page) { return page != AdjustDialog::kFlipPage && page != AdjustDialog::kRotatePage; }

// The edited picture as the previews show it. A canvas fitted to the picture's proportions takes it
// scaled to its own size; the square canvases of the rotate page take it scaled with its
// proportions kept and centred, so that turning the preview shows the picture's true shape.
void showPreviewPicture(Canvas& canvas, const BmpImage& bytes, bool keepProportions)
{
    const Picture picture = Picture::load(bytes);
    const QSize size = canvas.size();
    // A picture that does not load, or a canvas with no size yet, gets the raw bytes through
    // setCanvasPicture instead of a scaled copy.
    if (picture.isNull() || size.isEmpty()) {
        setCanvasPicture(canvas, bytes);
        return;
    }
    QImage shown(size, QImage::Format_RGB32);
    // The white shows in the margins that keepProportions leaves around the picture.
    shown.fill(Qt::white);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRect target(QPoint(0, 0), size);
    if (keepProportions) {
        // A 400x200 picture on a 160x160 canvas fits as 160x80 and is drawn at (0, 40); expandedTo
        // keeps even a very thin picture at least 1x1.
        const QSize fitted = picture.image().size().scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        target = QRect(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    }
    painter.drawImage(target, picture.image());
    painter.end();
    canvas.clear();
    canvas.setBackgroundImage(shown);
}

// A 32-pixel button at y 18 of the group; only the icon is shown, so the text serves as tooltip,
// and the rotate buttons, given none, have no tooltip.
QToolButton* makeIconButton(QWidget* parent, int left, const QIcon& icon, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setGeometry(left, 18, 32, 32);
    button->setIcon(icon);
    button->setIconSize(QSize(26, 26));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setText(text);
    button->setToolTip(text);
    return button;
}

} // namespace

// OnAdjustDialogCreated runs last because it reads the sliders and canvases created above.
AdjustDialog::AdjustDialog(PictureProcessorWindow& editor) : QDialog(&editor), editor_(editor)
{
    setFixedSize(376, 318);

    previewGroup_ = new QGroupBox(QStringLiteral("预览"), this);
    previewGroup_->setGeometry(8, 6, 354, 204);
    afterBox_ = new QWidget(previewGroup_);
    afterBox_->setGeometry(10, 17, 164, 164);
    afterCanvas_ = new Canvas(afterBox_);
    afterCanvas_->setObjectName(QStringLiteral("AfterCanvas"));
    afterCanvas_->setGeometry(0, 0, kPreviewSize, kPreviewSize);
    beforeBox_ = new QWidget(previewGroup_);
    beforeBox_->setGeometry(181, 17, 164, 164);
    beforeCanvas_ = new Canvas(beforeBox_);
    beforeCanvas_->setObjectName(QStringLiteral("BeforeCanvas"));
    beforeCanvas_->setGeometry(0, 0, kPreviewSize, kPreviewSize);
    afterLabel_ = new QLabel(QStringLiteral("之后"), previewGroup_);
    afterLabel_->setGeometry(10, 184, 161, 16);
    beforeLabel_ = new QLabel(QStringLiteral("之前"), previewGroup_);
    beforeLabel_->setGeometry(181, 184, 161, 16);

    tabs_ = new QTabWidget(this);
    tabs_->setGeometry(0, 212, 375, 106);
    for (int page = 0; page < kPageCount; ++page)
        buildPage(page);

    okButton_ = new QPushButton(QStringLiteral("确 定"), this);
    okButton_->setGeometry(204, 284, 72, 24);
    cancelButton_ = new QPushButton(QStringLiteral("取 消"), this);
    cancelButton_->setGeometry(290, 284, 72, 24);
    // The buttons lie inside the tab control's rectangle (y 212 to 318); raising them keeps them
    // drawn above it.
    okButton_->raise();
    cancelButton_->raise();
    fitToTexts();
    connect(okButton_, &QPushButton::clicked, this, &AdjustDialog::OnAdjustOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &AdjustDialog::OnAdjustCancelClicked);

    OnAdjustDialogCreated();
}

void AdjustDialog::fitToTexts()
{
    // The preview boxes keep their size: the fit of the preview is computed from it.
    scaleFormToFitTexts(*this, {afterBox_, beforeBox_});
    // The tab strip runs along the top of the tab control. The pages keep their height below it,
    // and the OK and Cancel buttons move down with them, so they cover neither the tabs nor the
    // pages' frames.
    const int strip = tabStripHeight(*tabs_);
    tabs_->resize(tabs_->width(), tabs_->height() + strip);
    for (QPushButton* button : {okButton_, cancelButton_})
        button->move(button->x(), button->y() + strip);
    setFixedSize(width(), height() + strip);
}

// Each page gets a group box holding either a slider with its amount label, or a text and two icon
// buttons; the tab texts are just the page numbers.
void AdjustDialog::buildPage(int page)
{
    const PageSpec& spec = kPages[std::size_t(page)];
    auto* pageWidget = new QWidget;
    auto* group = new QGroupBox(QString::fromUtf8(spec.groupText), pageWidget);
    group->setGeometry(8, 8, 354, 57);
    pageGroups_[std::size_t(page)] = group;
    tabs_->addTab(pageWidget, QString::number(page));

    if (isSliderPage(page)) {
        auto* slider = new QSlider(Qt::Horizontal, group);
        slider->setGeometry(12, 20, 264, 26);
        slider->setRange(0, 200);
        // The amount label reads "0" until the first move, after which it shows sliderAmount of
        // the slider.
        slider->setValue(kSliderStart);
        slider->setPageStep(10);
        auto* label = new QLabel(QStringLiteral("0"), group);
        label->setGeometry(282, 24, 56, 20);
        sliders_[std::size_t(page)] = slider;
        amountLabels_[std::size_t(page)] = label;
        // The page is captured by value, so one handler serves all six sliders.
        connect(slider, &QSlider::valueChanged, this, [this, page] { OnSliderChanged(page); });
        return;
    }
    auto* label = new QLabel(page == kFlipPage ? QStringLiteral("水平翻转与垂直翻转") : QStringLiteral("逆时针旋转与顺时针旋转"),
                             group);
    label->setGeometry(188, 26, 144, 16);
    if (page == kFlipPage) {
        flipHorizontalButton_ = makeIconButton(group, 38, flipHorizontalIcon(), QStringLiteral("水平翻转　←→"));
        flipVerticalButton_ = makeIconButton(group, 108, flipVerticalIcon(), QStringLiteral("垂直翻转　↓↑"));
        connect(flipHorizontalButton_, &QToolButton::clicked, this, &AdjustDialog::OnFlipHorizontalClicked);
        connect(flipVerticalButton_, &QToolButton::clicked, this, &AdjustDialog::OnFlipVerticalClicked);
    } else {
        rotateLeftButton_ = makeIconButton(group, 38, rotateLeftIcon(), QString());
        rotateRightButton_ = makeIconButton(group, 108, rotateRightIcon(), QString());
        connect(rotateLeftButton_, &QToolButton::clicked, this, &AdjustDialog::OnRotateLeftClicked);
        connect(rotateRightButton_, &QToolButton::clicked, this, &AdjustDialog::OnRotateRightClicked);
    }
}

void AdjustDialog::OnAdjustDialogCreated()
{
    repaintPictureWindows();
    // A new dialog starts with no flip and no turn recorded, so an earlier dialog's choices cannot
    // reach applySelectedPage.
    FlipVertical = 0;
    FlipHorizontal = 0;
    PreviewAngle = 0;
    // An AdjustMode outside 0 to 7 is clamped: 9 opens the blue page, -1 the saturation page.
    const int page = std::clamp(AdjustMode, 0, kPageCount - 1);
    tabs_->setCurrentIndex(page);
    setWindowTitle(QString::fromUtf8(kPages[std::size_t(page)].caption));
    // The keys work the adjustment asked for from the start.
    if (QSlider* pageSlider = sliders_[std::size_t(page)])
        pageSlider->setFocus();
    if (page == kRotatePage) {
        // The square canvases as they stand: a turn of the preview never changes their size.
        const BmpImage picture = editor_.editorCanvas()->picture();
        showPreviewPicture(*beforeCanvas_, picture, true);
        showPreviewPicture(*afterCanvas_, picture, true);
    } else {
        LoadAdjustPreview();
    }
    repaintPictureWindows();
}

void AdjustDialog::LoadAdjustPreview()
{
    // For a 400x200 picture, the before canvas's height becomes trunc(200/400 * 160) = 80, it is
    // centred at a vertical offset from centredOffset, and the after canvas copies that geometry.
    const BmpImage picture = editor_.editorCanvas()->picture();
    const Picture handle = Picture::load(picture);
    const double w = handle.width(), h = handle.height();
    // A picture with no width or height leaves the canvas at its full square.
    if (w > 0 && h > 0) {
        // A picture more than 160 times wider than high (or higher than wide) keeps a 1-pixel side.
        if (w > h)
            moveControl(*beforeCanvas_, {}, {}, {}, std::max(1, int(std::trunc((h / w) * beforeCanvas_->width()))));
        else
            moveControl(*beforeCanvas_, {}, {}, std::max(1, int(std::trunc((w / h) * beforeCanvas_->height()))));
    }
    const QSize box = pixelSize(*beforeBox_);
    moveControl(*beforeCanvas_, centredOffset(box.width(), beforeCanvas_->width()),
                centredOffset(box.height(), beforeCanvas_->height()));
    afterCanvas_->setPixelGeometry(beforeCanvas_->pixelGeometry());
    showPreviewPicture(*beforeCanvas_, picture, false);
    showPreviewPicture(*afterCanvas_, picture, false);
}

// Only for slider pages: the flip and rotate pages have no slider to dereference, and both callers
// check isSliderPage first.
void AdjustDialog::applyColourPage(int page, const BmpImage& source, Canvas& target)
{
    const QSlider& pageSlider = *sliders_[std::size_t(page)];
    switch (page) {
    case kSaturationPage: ApplySaturation(source, target, pageSlider); break;
    case kBrightnessPage: ApplyBrightness(source, target, pageSlider); break;
    case kContrastPage: ApplyContrast(source, target, pageSlider); break;
    default: ApplyChannelShift(source, target, pageSlider, kPages[std::size_t(page)].channelOffset); break;
    }
}

void AdjustDialog::OnSliderChanged(int page)
{
    amountLabels_[std::size_t(page)]->setText(QString::number(sliderAmount(*sliders_[std::size_t(page)])));
    // Taken from the before canvas every time, so successive moves do not pile up: the after
    // canvas always shows one adjustment of the untouched picture.
    const BmpImage source = beforeCanvas_->picture();
    applyColourPage(page, source, *afterCanvas_);
}

void AdjustDialog::OnFlipHorizontalClicked()
{
    mirrorLeftRight(*afterCanvas_);
    // Toggles between 0 and 1, so two clicks cancel out, matching the twice-mirrored preview.
    FlipHorizontal = FlipHorizontal == 0 ? 1 : 0;
}

void AdjustDialog::OnFlipVerticalClicked()
{
    mirrorTopBottom(*afterCanvas_);
    FlipVertical = FlipVertical == 0 ? 1 : 0;
}

void AdjustDialog::OnRotateLeftClicked()
{
    RotatePictureLeft(*afterCanvas_);
    // Left turns run -90, -180, -270, then -360 wraps to 0, so PreviewAngle stays within -270 to
    // 270.
    PreviewAngle -= 90;
    if (PreviewAngle < -270)
        PreviewAngle = 0;
}

void AdjustDialog::OnRotateRightClicked()
{
    RotatePictureRight(*afterCanvas_);
    PreviewAngle += 90;
    // Right turns run 90, 180, 270, then 360 wraps to 0; 90 and -270 thus name the same turn.
    if (PreviewAngle > 270)
        PreviewAngle = 0;
}

// Repeats on the editor's canvas what the previews showed for the current page, reducing the turn
// count to one quarter turn right, left or a half turn; an angle of 0 does nothing.
void AdjustDialog::applySelectedPage()
{
    Canvas& canvas = *editor_.editorCanvas();
    const int page = tabs_->currentIndex();
    if (isSliderPage(page)) {
        // Copied first because the colour routine writes into the same canvas it reads from.
        const BmpImage source = canvas.picture();
        applyColourPage(page, source, canvas);
    } else if (page == kFlipPage) {
        ApplyFlips(canvas);
    } else if (PreviewAngle == 90 || PreviewAngle == -270) {
        RotatePictureRight(canvas);
    } else if (PreviewAngle == -90 || PreviewAngle == 270) {
        RotatePictureLeft(canvas);
    } else if (PreviewAngle == 180 || PreviewAngle == -180) {
        RotatePicture180(canvas);
    }
}

void AdjustDialog::OnAdjustOkClicked()
{
    repaintPictureWindows();
    // A quarter turn swaps width and height, so it is recorded as a change of size; half turns,
    // flips and colour pages keep the size.
    const bool quarterTurn = tabs_->currentIndex() == kRotatePage && (PreviewAngle == 90 || PreviewAngle == -90 ||
                                                                     PreviewAngle == 270 || PreviewAngle == -270);
    editor_.recordChange(quarterTurn ? PictureProcessorWindow::Change::NewSize
                                     : PictureProcessorWindow::Change::KeepsSize,
                         [this] { applySelectedPage(); });
    repaintPictureWindows();
    accept();
}

// Nothing has been written to the editor's canvas: until OK, only the dialog's own canvases
// change.
void AdjustDialog::OnAdjustCancelClicked() { reject(); }

} // namespace vornakel
