// Under every skin a disabled edit box looks disabled: SaveFolderBox in manual mode is drawn on
// the window colour, as the style draws disabled boxes, and on the field colour when enabled.
#include "app/OptionsWindow.h"
#include "app/Skin.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vornakel;

namespace {

// The box's background: a pixel inside its border, above the text.
QColor backgroundOf(QLineEdit& box)
{
    const QImage image = box.grab().toImage();
    return image.pixelColor(image.width() / 2, 2);
}

} // namespace

TEST(DisabledLook, SaveFolderBoxShowsWhetherItIsEnabledUnderEverySkin)
{
    for (int skin = 1; skin <= 33; ++skin) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        ApplySkin(skin);
        const QPalette palette = QApplication::palette();
        OptionsWindow window; // no settings: manual mode
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QLineEdit& box = *window.saveFolderBox();
        ASSERT_FALSE(box.isEnabled());
        EXPECT_EQ(backgroundOf(box), palette.color(QPalette::Active, QPalette::Window));

        window.autoSaveRadio()->click();
        ASSERT_TRUE(box.isEnabled());
        EXPECT_EQ(backgroundOf(box), palette.color(QPalette::Active, QPalette::Base));
    }
}
