#pragma once
// A scroll bar whose maximum may be computed below its minimum 0 (a picture no larger than its
// box): the maximum is kept as computed, while the bar itself never goes below position 0.
#include <QScrollBar>

namespace vornakel {

class ScrollBar : public QScrollBar {
public:
    ScrollBar(Qt::Orientation orientation, QWidget* parent);

    void setComputedMaximum(int maximum);
    int computedMaximum() const { return computedMaximum_; }

private:
    int computedMaximum_ = 0;
};

} // namespace vornakel
