#pragma once
// AdjustDialog: the before and after preview of one adjustment (colour, flip or turn) on eight
// tab pages; OK applies the selected page to EditorCanvas as one change that can be undone.
#include "platform/Canvas.h"

#include <QDialog>

#include <array>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;

namespace vornakel {

class PictureProcessorWindow;

class AdjustDialog : public QDialog {
    Q_OBJECT
public:
    // Pages of the tab control, equal to AdjustMode.
    static constexpr int kSaturationPage = 0;
    static constexpr int kBrightnessPage = 1;
    static constexpr int kContrastPage = 2;
    static constexpr int kFlipPage = 3;
    static constexpr int kRotatePage = 4;
    static constexpr int kRedPage = 5;
    static constexpr int kGreenPage = 6;
    static constexpr int kBluePage = 7;
    static constexpr int kPageCount = 8;

    // Loads the dialog over the editor and runs OnAdjustDialogCreated for AdjustMode.
    explicit AdjustDialog(PictureProcessorWindow& editor);

    Canvas* beforeCanvas() const { return beforeCanvas_; }
    Canvas* afterCanvas() const { return afterCanvas_; }
    QWidget* beforeBox() const { return beforeBox_; }
    QWidget* afterBox() const { return afterBox_; }
    QGroupBox* previewGroup() const { return previewGroup_; }
    QLabel* afterLabel() const { return afterLabel_; }
    QLabel* beforeLabel() const { return beforeLabel_; }
    QTabWidget* tabs() const { return tabs_; }
    QGroupBox* pageGroup(int page) const { return pageGroups_.at(std::size_t(page)); }
    // The slider and amount label of a slider page; nullptr on the flip and rotate pages.
    QSlider* slider(int page) const { return sliders_.at(std::size_t(page)); }
    QLabel* amountLabel(int page) const { return amountLabels_.at(std::size_t(page)); }
    QToolButton* flipHorizontalButton() const { return flipHorizontalButton_; }
    QToolButton* flipVerticalButton() const { return flipVerticalButton_; }
    QToolButton* rotateLeftButton() const { return rotateLeftButton_; }
    QToolButton* rotateRightButton() const { return rotateRightButton_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void OnAdjustDialogCreated();
    // Fits BeforeCanvas to the edited picture's proportions, centres it in its box, places
    // AfterCanvas alike and shows the picture in both.
    void LoadAdjustPreview();
    // One handler for the six sliders: the page's amount shown and previewed from BeforeCanvas.
    void OnSliderChanged(int page);
    void OnFlipHorizontalClicked();
    void OnFlipVerticalClicked();
    void OnRotateLeftClicked();
    void OnRotateRightClicked();
    void OnAdjustOkClicked();
    void OnAdjustCancelClicked();

private:
    void buildPage(int page);
    // Enlarges the form as a whole until every text fits, with the tab strip above the pages.
    void fitToTexts();
    // Runs the page's colour routine from source into target with the page's slider.
    void applyColourPage(int page, const BmpImage& source, Canvas& target);
    void applySelectedPage();

    PictureProcessorWindow& editor_;
    QGroupBox* previewGroup_;
    QWidget* afterBox_;
    QWidget* beforeBox_;
    Canvas* afterCanvas_;
    Canvas* beforeCanvas_;
    QLabel* afterLabel_;
    QLabel* beforeLabel_;
    QTabWidget* tabs_;
    std::array<QGroupBox*, kPageCount> pageGroups_{};
    std::array<QSlider*, kPageCount> sliders_{};
    std::array<QLabel*, kPageCount> amountLabels_{};
    QToolButton* flipHorizontalButton_ = nullptr;
    QToolButton* flipVerticalButton_ = nullptr;
    QToolButton* rotateLeftButton_ = nullptr;
    QToolButton* rotateRightButton_ = nullptr;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

} // namespace vornakel
