/*
 * Measures how far each kind of text-bearing control's text overflows the room its style gives it,
 * then enlarges a whole form by one factor until nothing overflows. scaleFormToFitTexts collects
 * the placed controls and records their original geometry. It starts from the largest fitting
 * scale of any control, then retries in steps of 0.05. Each attempt rescales from the recorded
 * originals, so rounding never accumulates, and the form's fixed size follows the same factor.
 */
#include "platform/FormScale.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace vornakel {

namespace {

// Used as the width and height of the measuring rectangle when no limit is meant.
constexpr int kUnbounded = 1 << 20;
const QSize kFits(0, 0);

// The room the text needs when it is laid out in at most `width` pixels.
QSize textSize(const QWidget& control, const QString& text, int flags, int width = kUnbounded)
{
    // boundingRect lays the text out with the given flags, so word wrap, alignment and mnemonics
    // affect the size returned.
    return control.fontMetrics().boundingRect(QRect(0, 0, width, kUnbounded), flags, text).size();
}

QSize shortfall(QSize needed, QSize room)
{
    return {std::max(0, needed.width() - room.width()), std::max(0, needed.height() - room.height())};
}

QSize buttonShortfall(const QAbstractButton& button)
{
    // Without text, or for an icon-only tool button, there is nothing to fit.
    if (button.text().isEmpty())
        return kFits;
    if (auto* tool = qobject_cast<const QToolButton*>(&button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return kFits;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // Radio buttons and check boxes use their own contents rectangle, which leaves room for the
    // indicator. Every other button, tool buttons included, is measured as a push button.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton*>(&button))
        contents = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QCheckBox*>(&button))
        contents = QStyle::SE_CheckBoxContents;
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    // TextShowMnemonic keeps a mnemonic's ampersand from being counted as a character.
    return shortfall(textSize(button, button.text(), Qt::TextShowMnemonic), room.size());
}

QSize labelShortfall(const QLabel& label)
{
    if (label.text().isEmpty())
        return kFits;
    const QRect room = label.contentsRect();
    // Wrapping labels are laid out at their own width, so they overflow in height. Other labels
    // are measured unbounded and may overflow either way.
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return shortfall(textSize(label, label.text(), flags, label.wordWrap() ? room.width() : kUnbounded), room.size());
}

QSize groupShortfall(const QGroupBox& group)
{
    if (group.title().isEmpty())
        return kFits;
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title = group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
    // Only width counts. right() is inclusive, hence the + 1: a title ending at x 119 in a box 100
    // wide gives a shortfall of 20.
    return {std::max(0, title.right() + 1 - group.width()), 0};
}

QSize comboShortfall(const QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    const QRect room =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    QSize needed;
    // Every item is measured, not only the current one, so the box fits whichever item is
    // selected.
    for (int i = 0; i < combo.count(); ++i)
        needed = needed.expandedTo(textSize(combo, combo.itemText(i), Qt::TextSingleLine));
    return shortfall(needed, room.size());
}

QSize editShortfall(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    // The frame width is set the way the edit would set it itself, so that the contents rectangle
    // matches the real one.
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    return {0, std::max(0, edit.fontMetrics().height() - room.height())};
}

QSize tabsShortfall(const QTabWidget& tabs)
{
    // The bar's own wish is the sum of its tabs: narrower, it hides tabs behind scroll arrows.
    return {std::max(0, tabs.tabBar()->sizeHint().width() - tabs.width()), 0};
}

// A container whose children the form places: a frame, a plain box or a tab page.
bool placesChildren(const QWidget& widget)
{
    // Only an exact QWidget counts as a plain box, not a subclass, so custom controls keep their
    // children out of the form's placing.
    return qobject_cast<const QGroupBox*>(&widget) || widget.metaObject() == &QWidget::staticMetaObject;
}

void collectPlaced(QWidget& parent, QList<QWidget*>& placed)
{
    // Separate windows parented to the form are skipped. A tab widget is entered only through its
    // pages, so its bar and page stack are never collected.
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        placed.append(widget);
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                collectPlaced(*tabs->widget(i), placed);
        } else if (placesChildren(*widget)) {
            collectPlaced(*widget, placed);
        }
    }
}

bool heldByKept(const QWidget& control, const QList<const QWidget*>& keepSize)
{
    // Any ancestor in keepSize excludes the control, not only its direct parent.
    for (const QWidget* parent = control.parentWidget(); parent; parent = parent->parentWidget())
        if (keepSize.contains(parent))
            return true;
    return false;
}

// The scale at which the control's text would fit, from its current shortfall; one pixel spare
// makes up for the rounding of scaled places.
double fittingScale(const QWidget& control)
{
    const QSize missing = textShortfall(control);
    double scale = 1.0;
    // Example: 100 wide and 9 short gives (100 + 9 + 1) / 100 = 1.1. A control of zero size is
    // left at 1.0, which also avoids dividing by zero.
    if (missing.width() > 0 && control.width() > 0)
        scale = std::max(scale, double(control.width() + missing.width() + 1) / control.width());
    if (missing.height() > 0 && control.height() > 0)
        scale = std::max(scale, double(control.height() + missing.height() + 1) / control.height());
    return scale;
}

// Edges are scaled, not sizes, so that controls that meet in the form still meet.
QRect scaled(const QRect& rect, double scale, bool keepSize)
{
    // Example at scale 1.5: left 10 and width 21 give edges lround(15) = 15 and lround(46.5) = 47,
    // so the width is 32. A neighbour starting at 31 also starts at 47, so the two still meet.
    const int left = int(std::lround(rect.left() * scale));
    const int top = int(std::lround(rect.top() * scale));
    if (keepSize)
        return {left, top, rect.width(), rect.height()};
    return {left, top, int(std::lround((rect.left() + rect.width()) * scale)) - left,
            int(std::lround((rect.top() + rect.height()) * scale)) - top};
}

} // namespace

QSize textShortfall(const QWidget& control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        return buttonShortfall(*button);
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return labelShortfall(*label);
    if (auto* group = qobject_cast<const QGroupBox*>(&control))
        return groupShortfall(*group);
    if (auto* combo = qobject_cast<const QComboBox*>(&control))
        return comboShortfall(*combo);
    if (auto* edit = qobject_cast<const QLineEdit*>(&control))
        return editShortfall(*edit);
    if (auto* tabs = qobject_cast<const QTabWidget*>(&control))
        return tabsShortfall(*tabs);
    return kFits;
}

QList<QWidget*> placedControls(QWidget& form)
{
    QList<QWidget*> placed;
    collectPlaced(form, placed);
    return placed;
}

double scaleFormToFitTexts(QWidget& form, const QList<const QWidget*>& keepSize)
{
    // Polishing applies the style and font first; without it, the shortfalls would be measured on
    // unstyled controls.
    form.ensurePolished();
    QList<QWidget*> controls = placedControls(form);
    // Controls inside a kept control are neither measured nor moved. The kept controls themselves
    // stay in the list and are still moved.
    controls.removeIf([&](QWidget* control) { return heldByKept(*control, keepSize); });
    QHash<QWidget*, QRect> original;
    for (QWidget* control : controls) {
        control->ensurePolished();
        original.insert(control, control->geometry());
    }
    const QSize formSize = form.size();

    double scale = 1.0;
    for (QWidget* control : controls) {
        scale = std::max(scale, fittingScale(*control));
    }
    // Wrapped texts and style minimums may still need a little more once the new sizes are set.
    for (int attempt = 0; attempt < 20; ++attempt) {
        for (QWidget* control : controls)
            control->setGeometry(scaled(original.value(control), scale, keepSize.contains(control)));
        form.setFixedSize(scaled(QRect(QPoint(0, 0), formSize), scale, false).size());
        const bool fits = std::all_of(controls.begin(), controls.end(),
                                      [](QWidget* control) { return textShortfall(*control).isNull(); });
        if (fits)
            break;
        scale += 0.05;
    }
    return scale;
}

int tabStripHeight(const QTabWidget& tabs)
{
    // Polishing is not const, but the style's size hint for the bar depends on it.
    const_cast<QTabWidget&>(tabs).ensurePolished();
    return tabs.tabBar()->sizeHint().height();
}

} // namespace vornakel
