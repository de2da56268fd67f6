// The skin library. The program writes it next to itself and binds it at run time; it skins every
// window of the program it is loaded into through application-wide style, palette and style sheet.
#include "skin/SkinFormat.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>

#include <optional>

namespace {

using vornakel::skin::ColourGroup;

// Toolkit roles in the order of colourRoleNames.
constexpr QPalette::ColorRole paletteRoles[] = {
    QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::AlternateBase, QPalette::ToolTipBase,
    QPalette::ToolTipText, QPalette::PlaceholderText, QPalette::Text, QPalette::Button, QPalette::ButtonText,
    QPalette::BrightText, QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow,
    QPalette::Highlight, QPalette::HighlightedText, QPalette::Link, QPalette::LinkVisited};
static_assert(std::size(paletteRoles) == vornakel::skin::colourRoleNames.size());

// The program's own look, kept at the first call so that "no skin" can bring it back.
struct OwnLook {
    QString styleName;
    QPalette palette;
    QString styleSheet;
};

std::optional<OwnLook>& ownLook()
{
    static std::optional<OwnLook> look;
    return look;
}

void setStyleByName(const QString& name)
{
    if (name.isEmpty() || QApplication::style()->name().compare(name, Qt::CaseInsensitive) == 0)
        return;
    if (QStyle* style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

void applyLook(const OwnLook& look)
{
    // The style first: changing it resets the palette.
    qApp->setStyleSheet(QString());
    setStyleByName(look.styleName);
    QApplication::setPalette(look.palette);
    qApp->setStyleSheet(look.styleSheet);
}

OwnLook currentLook(QApplication& application)
{
    // The style's own name is only visible while no style sheet wraps it.
    const QString sheet = application.styleSheet();
    if (!sheet.isEmpty())
        application.setStyleSheet(QString());
    OwnLook look{QApplication::style()->name(), QApplication::palette(), sheet};
    if (!sheet.isEmpty())
        application.setStyleSheet(sheet);
    return look;
}

OwnLook lookOfSkin(const vornakel::skin::Skin& skin, const QPalette& base)
{
    OwnLook look{QString::fromStdString(skin.style), base, QString::fromStdString(skin.styleSheet)};
    for (const auto& entry : skin.colours) {
        const QColor colour = QColor::fromRgb(QRgb(0xFF000000u | entry.rgb));
        const QPalette::ColorRole role = paletteRoles[entry.role];
        switch (entry.group) {
        case ColourGroup::All: look.palette.setColor(role, colour); break;
        case ColourGroup::Active: look.palette.setColor(QPalette::Active, role, colour); break;
        case ColourGroup::Inactive: look.palette.setColor(QPalette::Inactive, role, colour); break;
        case ColourGroup::Disabled: look.palette.setColor(QPalette::Disabled, role, colour); break;
        }
    }
    return look;
}

} // namespace

// Applies the skin held at skin (length bytes) to every window of the program, now and later.
// No skin (address 0 or length 0) brings back the program's own look. text and a, b, c are
// reserved. Returns 0 when the look was applied, nonzero when the call was refused and nothing
// changed: no widget application, a call off its thread, or bytes that are not a skin.
extern "C" __attribute__((visibility("default"))) int QvSkin_AttachRes(const void* skin, int length,
                                                                       const char* text, int a, int b, int c)
{
    (void)text;
    (void)a;
    (void)b;
    (void)c;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return 1;
    if (length < 0 || (skin == nullptr && length != 0))
        return 2;

    auto& own = ownLook();
    if (skin == nullptr || length == 0) {
        if (own)
            applyLook(*own);
        return 0;
    }

    const auto parsed = vornakel::skin::parseSkin({static_cast<const std::uint8_t*>(skin), std::size_t(length)});
    if (!parsed)
        return 3;
    if (!own)
        own = currentLook(*application);

    // Every skin starts from the standard palette of its style, so skins never inherit from each other.
    QStyle* style = QStyleFactory::create(QString::fromStdString(parsed->style));
    const QPalette base = style ? style->standardPalette() : own->palette;
    delete style;
    applyLook(lookOfSkin(*parsed, base));
    return 0;
}
