#pragma once

// The style of every window: Fusion, with the outlines of the controls
// (checkboxes, radio buttons, buttons and popups, text fields, spin boxes,
// frames) drawn in the palette's control-outline colour
// (Appearance::controlOutlineColor). Fusion derives its outlines from the
// window colour, a shade darker, which an empty checkbox shows at about
// 1.1:1 on a dark background and no palette can lift to 3:1; here every
// outline reaches 3:1 against the backgrounds it stands on, in both
// appearances. A focused or default control keeps its highlight. A button
// given a bezel colour of its own (Appearance::setBezelColor) is filled
// flat with it.

#include <QProxyStyle>

class VividodiStyle : public QProxyStyle
{
    Q_OBJECT

public:
    VividodiStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
