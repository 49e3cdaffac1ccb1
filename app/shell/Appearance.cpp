#include "Appearance.h"

#include "VellPrefs.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace Appearance {

namespace {

bool g_applied = false;
bool g_appliedDark = false;

// Read once, before the application's own palette replaces the theme's.
bool desktopPaletteIsDark()
{
    static const bool dark = [] {
        const QPalette desktop = QGuiApplication::palette();
        return desktop.color(QPalette::Window).lightness() < desktop.color(QPalette::WindowText).lightness();
    }();
    return dark;
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2d, 0x31);
    const QColor base(0x1e, 0x1f, 0x22);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor disabledText(0x80, 0x80, 0x80);
    const QColor highlight(0x3d, 0x7e, 0xd8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x28, 0x2b));
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3c, 0x40));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3c, 0x40));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4a, 0x4c, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x42, 0x46));
    p.setColor(QPalette::Mid, QColor(0x30, 0x32, 0x36));
    p.setColor(QPalette::Dark, QColor(0x18, 0x19, 0x1b));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6c, 0xa8, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    return p;
}

} // namespace

QPalette palette(bool dark)
{
    if (dark)
        return darkPalette();
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    const QPalette light = fusion ? fusion->standardPalette() : QPalette();
    delete fusion;
    return light;
}

void apply(bool dark)
{
    desktopPaletteIsDark();
    if (g_applied && g_appliedDark == dark)
        return;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    if (!g_applied)
        QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(palette(dark));
    g_applied = true;
    g_appliedDark = dark;
}

bool isAppliedDark()
{
    return g_applied && g_appliedDark;
}

bool isSystemDark()
{
    return desktopPaletteIsDark();
}

std::optional<Mode> modeFromName(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    if (lower == QLatin1String("light"))
        return Mode::Light;
    if (lower == QLatin1String("dark"))
        return Mode::Dark;
    if (lower == QLatin1String("system"))
        return Mode::System;
    return std::nullopt;
}

void storeChoice(VellPrefs& prefs, Mode mode)
{
    if (mode == Mode::System) {
        prefs.setBooleanForKey(true, QStringLiteral("systemDarkMode"));
        return;
    }
    prefs.setBooleanForKey(mode == Mode::Dark, QStringLiteral("darkMode"));
    prefs.setBooleanForKey(false, QStringLiteral("systemDarkMode"));
}

} // namespace Appearance
