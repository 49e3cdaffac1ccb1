// Every control's outline stands out from what it stands on, in both
// appearances: the WCAG 2 contrast ratio of the outline colour the palette
// gives, and of the pixels the style draws (an empty checkbox in a window
// and in a list, radio buttons, text fields, buttons, popups, spin boxes,
// table frames), at least 3:1.

#include "Appearance.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double kLeast = 3.0;

// The highest contrast against the background among a few pixels from a
// point inward: the outline is a line a pixel wide, antialiased perhaps.
double outlineContrast(const QImage& image, QPoint from, QPoint inward, const QColor& background)
{
    double best = 1;
    for (int step = 0; step < 3; ++step) {
        const QPoint at = from + step * inward;
        if (image.rect().contains(at))
            best = std::max(best, Appearance::contrastRatio(QColor(image.pixel(at)), background));
    }
    return best;
}

struct Control {
    const char* name;
    QPalette::ColorRole background; // of the host it stands on
    std::function<QWidget*(QWidget* host)> make;
    // The rectangle whose outline is measured, in the control's coordinates.
    std::function<QRect(QWidget* control)> outlined;
};

QRect whole(QWidget* control)
{
    return control->rect();
}

QRect checkIndicator(QWidget* control)
{
    QStyleOptionButton option;
    option.initFrom(control);
    return control->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, control);
}

QRect radioIndicator(QWidget* control)
{
    QStyleOptionButton option;
    option.initFrom(control);
    return control->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, control);
}

} // namespace

TEST(ControlContrast, ThePalettesOutlineColourStandsOutFromEveryBackground)
{
    for (const bool dark : {false, true}) {
        const QPalette palette = Appearance::palette(dark);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QPalette current = palette;
            current.setCurrentColorGroup(group);
            const QColor outline = Appearance::controlOutlineColor(current);
            for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase,
                                                   QPalette::Button}) {
                SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << " group " << int(group) << " role "
                                                << int(role));
                EXPECT_GE(Appearance::contrastRatio(outline, palette.color(group, role)), kLeast);
            }
        }
    }
    // The measure itself: black on white is 21:1, a colour on itself 1:1,
    // and mid grey #777777 on white the 4.48:1 text guidance starts from.
    EXPECT_NEAR(Appearance::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(Appearance::contrastRatio(QColor(0x2b, 0x2d, 0x31), QColor(0x2b, 0x2d, 0x31)), 1.0, 1e-9);
    EXPECT_NEAR(Appearance::contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

TEST(ControlContrast, EveryControlsDrawnOutlineReachesThreeToOne)
{
    const Control controls[] = {
        {"empty checkbox", QPalette::Window, [](QWidget* host) { return new QCheckBox(QStringLiteral("Strict"), host); },
         checkIndicator},
        {"ticked checkbox", QPalette::Window,
         [](QWidget* host) {
             auto* box = new QCheckBox(QStringLiteral("Strict"), host);
             box->setChecked(true);
             return box;
         },
         checkIndicator},
        {"empty checkbox in a list row", QPalette::Base,
         [](QWidget* host) { return new QCheckBox(QString(), host); }, checkIndicator},
        {"empty checkbox in an alternate list row", QPalette::AlternateBase,
         [](QWidget* host) { return new QCheckBox(QString(), host); }, checkIndicator},
        {"radio button", QPalette::Window, [](QWidget* host) { return new QRadioButton(QStringLiteral("All"), host); },
         radioIndicator},
        {"text field", QPalette::Window, [](QWidget* host) { return new QLineEdit(QStringLiteral("2"), host); }, whole},
        {"button", QPalette::Window, [](QWidget* host) { return new QPushButton(QStringLiteral("Export"), host); },
         whole},
        {"popup", QPalette::Window,
         [](QWidget* host) {
             auto* popup = new QComboBox(host);
             popup->addItem(QStringLiteral("Picture and Sound"));
             return popup;
         },
         whole},
        {"spin box", QPalette::Window, [](QWidget* host) { return new QSpinBox(host); }, whole},
        {"table", QPalette::Window, [](QWidget* host) { return new QTableWidget(2, 2, host); }, whole},
    };
    for (const bool dark : {false, true}) {
        Appearance::apply(dark);
        for (const Control& control : controls) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + control.name);
            QWidget host;
            host.setAutoFillBackground(true);
            host.setBackgroundRole(control.background);
            auto* layout = new QHBoxLayout(&host);
            layout->setContentsMargins(12, 12, 12, 12);
            QWidget* made = control.make(&host);
            // At rest: a focused control wears the highlight instead.
            made->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(made);
            host.resize(220, made->sizeHint().height() + 24);
            host.show();
            QApplication::processEvents();
            const QImage image = host.grab().toImage();
            const QColor background = host.palette().color(control.background);
            ASSERT_EQ(QColor(image.pixel(2, 2)), background) << "the host shows its background";

            const QRect outlined = control.outlined(made).translated(made->pos());
            const QPoint middleLeft(outlined.left(), outlined.center().y());
            const QPoint middleTop(outlined.center().x(), outlined.top());
            EXPECT_GE(outlineContrast(image, middleLeft, QPoint(1, 0), background), kLeast) << "left edge";
            EXPECT_GE(outlineContrast(image, middleTop, QPoint(0, 1), background), kLeast) << "top edge";
        }
    }
    Appearance::apply(false);
}

// A button of its own colour (the strip's and the cloud import's blue
// Import button) keeps white text readable on it: 4.5:1, the text measure.
TEST(ControlContrast, AButtonOfItsOwnColourKeepsItsTextReadable)
{
    const QColor blue = QColor::fromRgbF(17 / 255.0f, 102 / 255.0f, 254 / 255.0f, 1);
    for (const bool dark : {false, true}) {
        Appearance::apply(dark);
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget host;
        auto* layout = new QHBoxLayout(&host);
        auto* button = new QPushButton(QStringLiteral("Import Shared Data"), &host);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        Appearance::setBezelColor(button, blue);
        host.show();
        QApplication::processEvents();
        const QImage image = button->grab().toImage();
        // Beside the text, half-way down.
        const QColor fill(image.pixel(4, image.height() / 2));
        EXPECT_GE(Appearance::contrastRatio(Qt::white, fill), 4.5) << fill.name().toStdString();

        // Without its colour it is a button of the window again.
        Appearance::setBezelColor(button, QColor());
        EXPECT_FALSE(Appearance::hasBezelColor(button));
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), host.palette().color(QPalette::ButtonText));
    }
    Appearance::apply(false);
}
