#pragma once
// ResizeDialog: a new width and height for the edited picture, optionally tied by an aspect ratio;
// OK stretches the whole picture to that size as one change that can be undone.
#include <QDialog>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vornakel {

class PictureProcessorWindow;

class ResizeDialog : public QDialog {
    Q_OBJECT
public:
    // Sizes OK accepts: each side 1..kMaxPictureSide pixels, and at most kMaxPixels in all or no
    // more pixels than the picture has now, so that the canvas and its pictures can be allocated.
    static constexpr double kMaxPixels = 50'000'000.0;

    // Loads the dialog (without a parent window) for the editor's canvas and runs OnResizeDialogCreated.
    explicit ResizeDialog(PictureProcessorWindow& editor);

    QGroupBox* sizeGroup() const { return sizeGroup_; }
    QLineEdit* widthBox() const { return widthBox_; }
    QLineEdit* heightBox() const { return heightBox_; }
    QLineEdit* ratioBox() const { return ratioBox_; }
    QCheckBox* keepAspectCheckBox() const { return keepAspectCheckBox_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void OnResizeDialogCreated();
    void OnWidthBoxFocused();
    void OnHeightBoxFocused();
    void OnRatioBoxFocused();
    // Text typed by the user; texts the dialog writes itself do not run these.
    void OnWidthTextChanged();
    void OnHeightTextChanged();
    void OnRatioTextChanged();
    void OnKeepAspectClicked();
    void OnResizeOkClicked();
    void OnResizeCancelClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PictureProcessorWindow& editor_;
    QGroupBox* sizeGroup_;
    QLineEdit* widthBox_;
    QLineEdit* heightBox_;
    QLineEdit* ratioBox_;
    QCheckBox* keepAspectCheckBox_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// A box's text as a number; nothing when it is empty or not a finite number.
std::optional<double> boxNumber(const QLineEdit& box);

} // namespace vornakel
