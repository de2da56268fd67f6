/*
 * Builds MainWindow's widgets at fixed positions inside a native client widget and keeps them in
 * step with its size. The event filter on the client area calls OnMainResized on each resize. That
 * call stretches the picture box and scroll bars, puts the canvas back at the origin and
 * recomputes the scroll ranges. Scrolling moves the canvas inside the clipping picture box by the
 * negated bar value. A guarded pointer to the last constructed window serves mainWindow().
 */
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>

namespace vornakel {

namespace {
// QPointer clears itself when the window is destroyed, so mainWindow() then returns nullptr.
QPointer<MainWindow> theMainWindow;
} // namespace

MainWindow* mainWindow() { return theMainWindow.data(); }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    theMainWindow = this;
    setWindowTitle(QStringLiteral("VornakelV1.2"));
    client_ = new QWidget(this);
    // Native, so that the client area and the canvas can be found and measured from outside.
    client_->setAttribute(Qt::WA_NativeWindow);
    setCentralWidget(client_);

    toolbar_ = new QToolBar(client_);
    toolbar_->setGeometry(0, 0, 794, 40);
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);

    separator_ = new QFrame(client_);
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    separator_->setGeometry(-5, 37, 797, 6);

    pictureBox_ = new QWidget(client_);
    pictureBox_->setGeometry(0, 42, 552, 324);
    pictureBox_->setObjectName(QStringLiteral("MainPictureBox"));

    canvas_ = new Canvas(pictureBox_);
    canvas_->setObjectName(QStringLiteral("MainCanvas"));
    canvas_->setGeometry(0, 0, 38, 36);
    canvas_->setAttribute(Qt::WA_NativeWindow);

    vScrollBar_ = new ScrollBar(Qt::Vertical, client_);
    vScrollBar_->setGeometry(554, 41, 16, 320);
    hScrollBar_ = new ScrollBar(Qt::Horizontal, client_);
    hScrollBar_->setGeometry(0, 368, 552, 16);
    connect(hScrollBar_, &QScrollBar::valueChanged, this, &MainWindow::OnMainHScroll);
    connect(vScrollBar_, &QScrollBar::valueChanged, this, &MainWindow::OnMainVScroll);

    // Hidden; its text "2" is what OnMainCreated passes to RunUpdateNotice.
    noticeVersionBox_ = new QLineEdit(QStringLiteral("2"), client_);
    noticeVersionBox_->setGeometry(576, 72, 40, 16);
    noticeVersionBox_->setVisible(false);

    client_->installEventFilter(this);
    setGeometry(50, 50, 800, 570);
}

void MainWindow::setScrollMaxima(int horizontal, int vertical)
{
    hScrollBar_->setComputedMaximum(horizontal);
    vScrollBar_->setComputedMaximum(vertical);
}

void MainWindow::SetMainScrollRanges()
{
    // In device pixels, the canvas's own unit: on a scaled desktop the box holds more of the picture.
    const QSize box = pixelSize(*pictureBox_);
    // Example: a 1000×800 canvas in a 552×324 box gives maxima 451 and 479; a canvas smaller than
    // the box gives a negative maximum.
    setScrollMaxima(canvas_->width() - box.width() + 3, canvas_->height() - box.height() + 3);
}

void MainWindow::resetScrollPositions()
{
    hScrollBar_->setValue(0);
    vScrollBar_->setValue(0);
}

void MainWindow::OnMainResized()
{
    const int clientWidth = client_->width();
    const int clientHeight = client_->height();
    // The box fills the client area below its own top and leaves a 16-pixel strip on the right and
    // at the bottom for the scroll bars.
    moveControl(*pictureBox_, {}, {}, clientWidth - 16, clientHeight - pictureBox_->y() - 16);
    moveControl(*separator_, {}, {}, frameGeometry().width() + 50);
    moveControl(*hScrollBar_, 0, clientHeight - 16, pictureBox_->width());
    moveControl(*vScrollBar_, clientWidth - 16, pictureBox_->y(), {}, pictureBox_->height());
    // The canvas returns to the origin before the ranges are recomputed and both bars reset to 0,
    // so after every resize the picture shows from its top-left corner.
    moveControl(*canvas_, 0, 0);
    SetMainScrollRanges();
    resetScrollPositions();
}

void MainWindow::OnMainHScroll()
{
    // A canvas no wider than the box stays put whatever the bar says; otherwise a value of 100
    // puts canvas column 100 at the box's left edge.
    if (canvas_->width() > pixelSize(*pictureBox_).width())
        moveControl(*canvas_, -hScrollBar_->value());
}

void MainWindow::OnMainVScroll()
{
    if (canvas_->height() > pixelSize(*pictureBox_).height())
        moveControl(*canvas_, {}, -vScrollBar_->value());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::Resize)
        OnMainResized();
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event)
{
    // activated is the signal that installMainCommands connects to OnMainActivated.
    if (event->type() == QEvent::WindowActivate)
        emit activated();
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The flag makes destroying fire at most once, even if closeEvent runs again.
    if (!destroyingSent_) {
        destroyingSent_ = true;
        emit destroying();
    }
    QMainWindow::closeEvent(event);
}

} // namespace vornakel
