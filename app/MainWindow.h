#pragma once
// MainWindow: the start window with its screenshot canvas in a clipping box, two scroll bars,
// MainToolbar and the menu bar. Layout and scrolling follow the window's client size.
#include "platform/AudioRecorder.h"
#include "platform/Canvas.h"
#include "platform/ScrollBar.h"

#include <QMainWindow>

class QFrame;
class QLineEdit;
class QToolBar;

namespace vornakel {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QWidget* clientArea() const { return client_; }
    QToolBar* mainToolbar() const { return toolbar_; }
    QFrame* toolbarSeparator() const { return separator_; }
    QWidget* mainPictureBox() const { return pictureBox_; }
    Canvas* mainCanvas() const { return canvas_; }
    QScrollBar* mainHScrollBar() const { return hScrollBar_; }
    QScrollBar* mainVScrollBar() const { return vScrollBar_; }
    QLineEdit* noticeVersionBox() const { return noticeVersionBox_; }
    AudioRecorder& audioRecorder() { return audioRecorder_; }

    // The bars' maxima as computed (they may be 0 or negative; the bars themselves never go below 0).
    int hScrollMaximum() const { return hScrollBar_->computedMaximum(); }
    int vScrollMaximum() const { return vScrollBar_->computedMaximum(); }
    void setScrollMaxima(int horizontal, int vertical);

    // Maxima = MainCanvas size - MainPictureBox size + 3, per axis.
    void SetMainScrollRanges();
    // Both bars back to position 0, as every capture starts.
    void resetScrollPositions();
    void OnMainResized();
    void OnMainHScroll();
    void OnMainVScroll();

signals:
    void activated();  // MainWindow became the active window
    void destroying(); // the window is about to be destroyed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* client_;
    QToolBar* toolbar_;
    QFrame* separator_;
    QWidget* pictureBox_;
    Canvas* canvas_;
    ScrollBar* hScrollBar_;
    ScrollBar* vScrollBar_;
    QLineEdit* noticeVersionBox_;
    AudioRecorder audioRecorder_;
    bool destroyingSent_ = false;
};

// The one MainWindow of the running program (nullptr before it is created and after it is gone).
MainWindow* mainWindow();

} // namespace vornakel
