// OptionsWindow and AdjustDialog as the user sees them under a skin: every text fits its control,
// every control stays inside its frame, no control covers another, and every tab can be clicked.
#include "app/OptionsWindow.h"
#include "app/Skin.h"
#include "picture/AdjustDialog.h"
#include "picture/PictureGlobals.h"
#include "picture/PictureProcessorWindow.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "tests/support/PatternPicture.h"
#include "FormsSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace vornakel;
using vornakel::testing::XSession;

namespace {

// Skin numbers given to ApplySkin; each layout test runs under both.
constexpr int kDefaultSkin = 9;
constexpr int kNoSkin = 0;

// Formats a rectangle for failure messages, e.g. 10,20 100x30.
std::string rectText(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::string nameOf(const QWidget& control)
{
    QString text;
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        text = button->text();
    else if (auto* label = qobject_cast<const QLabel*>(&control))
        text = label->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(&control))
        text = group->title();
    // Class name plus shown text, such as QCheckBox "Auto", so failures name the control; controls
    // without text get empty quotes.
    return (QString::fromLatin1(control.metaObject()->className()) + " \"" + text + "\"").toStdString();
}

// The room the style leaves for the control's text, in the control's coordinates; empty when the
// control shows no text of its own.
QRect textRoom(const QWidget& control)
{
    QStyle& style = *control.style();
    // contentsRect leaves out the label's frame and margins.
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return label->text().isEmpty() ? QRect() : label->contentsRect();
    if (auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        auto* tool = qobject_cast<const QToolButton*>(&control);
        // Icon-only tool buttons and buttons without text have no text to fit.
        if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The sub-element follows the button kind; any other button, tool buttons included, is
        // measured as a push button.
        const auto element = qobject_cast<const QRadioButton*>(&control) ? QStyle::SE_RadioButtonContents
                             : qobject_cast<const QCheckBox*>(&control)  ? QStyle::SE_CheckBoxContents
                                                                         : QStyle::SE_PushButtonContents;
        return style.subElementRect(element, &option, &control);
    }
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // Each item's text must fit in the edit field, the part that shows the chosen item.
        return style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &control);
    }
    return {};
}

// The texts a control shows, one line each unless the control wraps them.
QStringList textsOf(const QWidget& control)
{
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return {label->text()};
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        return {button->text()};
    if (auto* combo = qobject_cast<const QComboBox*>(&control)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    return {};
}

void expectTextFits(const QWidget& control)
{
    const QRect room = textRoom(control);
    // A null rect marks a control without text of its own, which has nothing to check.
    if (room.isNull())
        return;
    const QFontMetrics metrics = control.fontMetrics();
    auto* label = qobject_cast<const QLabel*>(&control);
    for (const QString& text : textsOf(control)) {
        // Unwrapped text needs its full advance on one line of font height.
        QSize needed(metrics.horizontalAdvance(text), metrics.height());
        if (label && (label->wordWrap() || text.contains(QLatin1Char('\n'))))
            needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text).size();
        EXPECT_LE(needed.width(), room.width()) << nameOf(control) << " is cut at the side";
        EXPECT_LE(needed.height(), room.height()) << nameOf(control) << " is cut at the top or bottom";
    }
}

// A frame's inside: within its line, and its caption.
QRect frameSubControl(const QGroupBox& group, QStyle::SubControl part)
{
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    // Line width 1 makes the frame rect include the line, which frameInside then trims by one
    // pixel on each side.
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group.style()->subControlRect(QStyle::CC_GroupBox, &option, part, &group);
}
QRect frameInside(const QGroupBox& group) { return frameSubControl(group, QStyle::SC_GroupBoxFrame).adjusted(1, 1, -1, -1); }
QRect frameCaption(const QGroupBox& group)
{
    return group.title().isEmpty() ? QRect() : frameSubControl(group, QStyle::SC_GroupBoxLabel);
}

bool isFrame(const QWidget& widget) { return qobject_cast<const QGroupBox*>(&widget) != nullptr; }

// The visible controls the form places, with the tab bars, the frames included.
QList<QWidget*> visibleControls(QWidget& form)
{
    QList<QWidget*> controls;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        // Hidden widgets and separate windows such as popups are not part of the page.
        if (!widget->isVisible() || widget->isWindow())
            continue;
        QWidget* parent = widget->parentWidget();
        // On the window, in a frame or on a tab page or plain box.
        const bool placedOnForm =
            parent == &form || isFrame(*parent) || parent->metaObject() == &QWidget::staticMetaObject;
        // Tab bars are kept whatever their parent, since they sit inside a QTabWidget.
        if (placedOnForm || qobject_cast<QTabBar*>(widget))
            controls << widget;
    }
    // Tab widgets themselves are dropped; their bar stays in the list and their page's controls
    // are listed by the rule above.
    controls.removeIf([](QWidget* w) { return qobject_cast<QTabWidget*>(w) != nullptr; });
    return controls;
}

QRect onForm(const QWidget& control, const QWidget& form)
{
    // The control's top-left mapped into form coordinates, keeping the control's size.
    return QRect(control.mapTo(&form, QPoint(0, 0)), control.size());
}

// Checks the page of the form that is shown now.
void expectTidyPage(QWidget& form)
{
    const QList<QWidget*> controls = visibleControls(form);
    for (QWidget* control : controls) {
        SCOPED_TRACE(nameOf(*control));
        expectTextFits(*control);
        // Only controls whose direct parent is a frame are checked against that frame.
        if (auto* frame = qobject_cast<QGroupBox*>(control->parentWidget())) {
            EXPECT_TRUE(frameInside(*frame).contains(control->geometry()))
                << "runs across the frame " << nameOf(*frame) << ": " << rectText(control->geometry()) << " in "
                << rectText(frameInside(*frame));
            EXPECT_FALSE(frameCaption(*frame).intersects(control->geometry())) << "covers the caption of the frame";
        }
        // One pixel to the left is allowed: OptionsTabs stands there in the form.
        EXPECT_TRUE(QRect(QPoint(-1, 0), form.size() + QSize(1, 0)).contains(onForm(*control, form)))
            << "lies outside the window";
    }
    for (QWidget* a : controls)
        for (QWidget* b : controls) {
            // a >= b compares pointers, so each unordered pair is checked once; a control and its
            // ancestor always overlap, so such pairs are skipped.
            if (a >= b || a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            EXPECT_FALSE(onForm(*a, form).intersects(onForm(*b, form))) << nameOf(*a) << " and " << nameOf(*b)
                                                                         << " cover each other: "
                                                                         << rectText(onForm(*a, form)) << " and "
                                                                         << rectText(onForm(*b, form));
        }
}

void applySkin(int skin)
{
    ApplySkin(skin);
    // Handles the events queued while the skin is applied before a form is built or measured.
    QApplication::processEvents();
}

void showAndWait(QWidget& window)
{
    window.show();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

struct AdjustDialogOnPicture {
    // Members are destroyed in reverse order, so the editor goes before the canvas it was given.
    std::unique_ptr<Canvas> mainCanvas = std::make_unique<Canvas>();
    std::unique_ptr<PictureProcessorWindow> editor;
    std::unique_ptr<AdjustDialog> dialog;

    AdjustDialogOnPicture()
    {
        mainCanvas->resize(320, 200);
        // The canvas is sized and painted before the editor is made on it, and AdjustMode is set
        // before the dialog is built on the editor.
        mainCanvas->drawPicture(Picture::load(testkit::patternPicture(320, 200)), 0, 0);
        editor = std::make_unique<PictureProcessorWindow>(*mainCanvas);
        AdjustMode = AdjustDialog::kSaturationPage;
        dialog = std::make_unique<AdjustDialog>(*editor);
    }
    ~AdjustDialogOnPicture() { dialog.reset(); }
};

// A click by the X server at the centre of the tab on the screen: it reaches whatever lies on top
// there.
void clickTabOnScreen(const XSession& session, const QTabBar& bar, int index)
{
    // Global screen coordinates, since xdotool moves the real pointer through the X server.
    const QPoint centre = bar.mapToGlobal(bar.tabRect(index).center());
    // --sync waits until the pointer has arrived before clicking.
    session.run("xdotool mousemove --sync " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) +
                " click 1");
}

// Clicks the tabs one after the other, each by its place on the screen, and checks that its page
// shows (and that nothing on top of the tab took the click instead).
void expectEveryTabClickable(QWidget& window, QTabWidget& tabs)
{
    showAndWait(window);
    for (int tab = 1; tab <= tabs.count(); ++tab) {
        // Indices run 1 to count-1 and then 0, so each click targets a tab other than the one the
        // last click selected; with 3 tabs the order is 1, 2, 0.
        const int index = tab % tabs.count();
        SCOPED_TRACE("tab " + std::to_string(index));
        clickTabOnScreen(formsSession(), *tabs.tabBar(), index);
        // The click reaches Qt through the X server, so the switch is waited for for up to 3000
        // ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.currentIndex() == index; }, 3000));
        // Once the window has closed, further clicks would land elsewhere, so the loop stops.
        ASSERT_TRUE(window.isVisible()) << "the click closed the window";
        EXPECT_TRUE(tabs.widget(index)->isVisible());
    }
}

} // namespace

TEST(FormLayout, OptionsWindowTextsFitAndNoControlCoversAnother)
{
    for (int skin : {kDefaultSkin, kNoSkin}) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        applySkin(skin);
        OptionsWindow window;
        showAndWait(window);
        // Each tab is selected in code and events are handled, so its page is laid out and visible
        // before it is measured.
        for (int tab = 0; tab < window.optionsTabs()->count(); ++tab) {
            SCOPED_TRACE("tab " + std::to_string(tab));
            window.optionsTabs()->setCurrentIndex(tab);
            QApplication::processEvents();
            expectTidyPage(window);
        }
    }
}

TEST(FormLayout, AdjustDialogTextsFitAndNoControlCoversAnother)
{
    for (int skin : {kDefaultSkin, kNoSkin}) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        applySkin(skin);
        AdjustDialogOnPicture open;
        showAndWait(*open.dialog);
        for (int page = 0; page < AdjustDialog::kPageCount; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            open.dialog->tabs()->setCurrentIndex(page);
            QApplication::processEvents();
            expectTidyPage(*open.dialog);
        }
    }
}

TEST(FormTabs, EachTabClickedOnTheScreenShowsItsPage)
{
    // The click test runs under the default skin only.
    applySkin(kDefaultSkin);
    {
        SCOPED_TRACE("AdjustDialog");
        AdjustDialogOnPicture open;
        expectEveryTabClickable(*open.dialog, *open.dialog->tabs());
        for (int page = 0; page < AdjustDialog::kPageCount; ++page)
            EXPECT_EQ(open.dialog->pageGroup(page)->parentWidget(), open.dialog->tabs()->widget(page));
    }
    {
        SCOPED_TRACE("OptionsWindow");
        OptionsWindow window;
        expectEveryTabClickable(window, *window.optionsTabs());
    }
}
