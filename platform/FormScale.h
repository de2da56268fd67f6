#pragma once
// Forms are placed in the pixels of their Windows originals. Fonts, frames and control chrome here
// take more room than there, so a form whose texts would be cut is enlarged as a whole, by one
// factor, rather than clipped.
#include <QList>
#include <QSize>

class QTabWidget;
class QWidget;

namespace vornakel {

// How much wider and higher the control would have to be for its text to fit (zero each way when
// it fits): the text as the control's font measures it against the room the style leaves for it.
// Edit boxes are measured for height only: their text scrolls.
QSize textShortfall(const QWidget& control);

// The controls placed on the form: its children, and the children of its frames, plain boxes and
// tab pages, recursively; the parts that a control manages itself (a tab widget's bar and page
// stack) are not among them.
QList<QWidget*> placedControls(QWidget& form);

// Enlarges the form (its fixed size and every placed control's place and size) by the smallest
// factor from 1 up at which every placed control's text fits. Controls in keepSize are moved but
// keep their size, and what they hold is left alone. Returns the factor.
double scaleFormToFitTexts(QWidget& form, const QList<const QWidget*>& keepSize = {});

// The height of the tab widget's strip of tabs as the style draws it.
int tabStripHeight(const QTabWidget& tabs);

} // namespace vornakel
