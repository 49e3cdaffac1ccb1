#include "VividodiStyle.h"

#include "Appearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

// The outline colour of a control: the highlight when it has the keyboard
// focus (or is the default button), else the palette's control outline.
QColor outlineFor(const QStyleOption& option, bool highlighted)
{
    if (highlighted && (option.state & QStyle::State_Enabled))
        return option.palette.color(QPalette::Highlight);
    return Appearance::controlOutlineColor(option.palette);
}

bool hasKeyboardFocus(const QStyleOption& option)
{
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

// A rounded outline on the same pixels as the base style's: the rectangle
// less its last row and column, on pixel centres.
void strokeRoundedRect(QPainter* painter, const QRectF& rect, const QColor& colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect, 2, 2);
    painter->restore();
}

// A button of its own colour, filled flat with it (a shade darker while
// pressed) so that its white text keeps the contrast the colour gives.
void drawBezel(const QStyleOption& option, QPainter* painter)
{
    const QColor bezel = option.palette.color(QPalette::Button);
    const QColor fill = (option.state & (QStyle::State_Sunken | QStyle::State_On)) ? bezel.darker(120) : bezel;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(bezel.darker(130), 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(option.rect).adjusted(0.5, 1.5, -0.5, -0.5), 2, 2);
    painter->restore();
}

} // namespace

VividodiStyle::VividodiStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void VividodiStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (element == PE_PanelButtonCommand && option != nullptr && painter != nullptr
        && (option->state & State_Enabled) && Appearance::hasBezelColor(widget)) {
        drawBezel(*option, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (option == nullptr || painter == nullptr)
        return;
    const QRectF pixels = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (element) {
    case PE_IndicatorCheckBox: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(outlineFor(*option, hasKeyboardFocus(*option)));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        break;
    }
    case PE_IndicatorRadioButton: {
        const QRect& rect = option->rect;
        const QPointF centre = QPointF(rect.center()) + QPointF(1, 1);
        const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(outlineFor(*option, hasKeyboardFocus(*option)), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(centre, radius, radius);
        painter->restore();
        break;
    }
    case PE_FrameLineEdit:
        strokeRoundedRect(painter, pixels, outlineFor(*option, option->state & State_HasFocus));
        break;
    case PE_PanelButtonCommand: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool flat = button && (button->features & QStyleOptionButton::Flat);
        if (flat && !(option->state & (State_Sunken | State_On)))
            break;
        const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton);
        // The base style draws a button's outline a pixel lower at the top.
        strokeRoundedRect(painter, QRectF(option->rect).adjusted(0.5, 1.5, -0.5, -0.5),
                          outlineFor(*option, isDefault || hasKeyboardFocus(*option)));
        break;
    }
    case PE_Frame:
        // A popup list's frame is a menu's, drawn as such.
        if (widget && widget->inherits("QComboBoxPrivateContainer"))
            break;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Appearance::controlOutlineColor(option->palette));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        break;
    default:
        break;
    }
}

void VividodiStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control != CC_SpinBox || option == nullptr || painter == nullptr)
        return;
    const auto* spinBox = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (spinBox && !spinBox->frame)
        return;
    strokeRoundedRect(painter, QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5),
                      outlineFor(*option, option->state & State_HasFocus));
}
