#include "Appearance.h"

#include "VellPrefs.h"
#include "VividodiStyle.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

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

constexpr char kBezelProperty[] = "vividodiBezelColor";

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor controlOutlineColor(const QPalette& palette)
{
    // A little above 3:1, so rounding on the way to the screen keeps it.
    constexpr double kWanted = 3.2;
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const QColor backgrounds[] = {window, palette.color(QPalette::Base), palette.color(QPalette::AlternateBase),
                                  palette.color(QPalette::Button)};
    QColor outline = text;
    for (int percent = 30; percent <= 100; percent += 5) {
        const double t = percent / 100.0;
        outline = QColor::fromRgbF(float(window.redF() + (text.redF() - window.redF()) * t),
                                   float(window.greenF() + (text.greenF() - window.greenF()) * t),
                                   float(window.blueF() + (text.blueF() - window.blueF()) * t));
        if (std::all_of(std::begin(backgrounds), std::end(backgrounds),
                        [&outline](const QColor& background) { return contrastRatio(outline, background) >= kWanted; }))
            break;
    }
    return outline;
}

QPalette palette(bool dark)
{
    if (dark)
        return darkPalette();
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    const QPalette light = fusion ? fusion->standardPalette() : QPalette();
    delete fusion;
    return light;
}

void setBezelColor(QWidget* button, const QColor& colour)
{
    if (button == nullptr)
        return;
    QPalette palette;
    if (colour.isValid()) {
        palette = button->palette();
        palette.setColor(QPalette::Button, colour);
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    button->setProperty(kBezelProperty, colour.isValid());
    // An empty palette takes the window's again.
    button->setPalette(palette);
    button->update();
}

bool hasBezelColor(const QWidget* widget)
{
    return widget != nullptr && widget->property(kBezelProperty).toBool();
}

void apply(bool dark)
{
    desktopPaletteIsDark();
    if (g_applied && g_appliedDark == dark)
        return;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    if (!g_applied)
        QApplication::setStyle(new VividodiStyle);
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
