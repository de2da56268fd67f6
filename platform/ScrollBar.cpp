/*
 * Starts with an empty range, steps of 10 and 100, and keeps the computed maximum while the bar's
 * own maximum stays at least 0.
 */
#include "platform/ScrollBar.h"

#include <algorithm>

namespace vornakel {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    setRange(0, 0);
    setSingleStep(10);
    setPageStep(100);
}

void ScrollBar::setComputedMaximum(int maximum)
{
    computedMaximum_ = maximum;
    setMaximum(std::max(maximum, 0));
}

} // namespace vornakel
