#include "ClipKindIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

void drawFilm(QPainter& p, qreal s)
{
    const QRectF frame(s * 0.12, s * 0.18, s * 0.76, s * 0.64);
    p.drawRect(frame);
    const qreal hole = s * 0.09;
    for (int i = 0; i < 4; ++i) {
        const qreal x = frame.left() + s * 0.06 + i * s * 0.18;
        p.fillRect(QRectF(x, frame.top() + s * 0.05, hole, hole), p.pen().color());
        p.fillRect(QRectF(x, frame.bottom() - s * 0.05 - hole, hole, hole), p.pen().color());
    }
}

void drawWave(QPainter& p, qreal s)
{
    static const qreal heights[] = {0.25, 0.5, 0.8, 0.45, 0.65, 0.3, 0.55};
    const qreal step = s * 0.12;
    qreal x = s * 0.14;
    for (qreal h : heights) {
        const qreal half = s * h / 2;
        p.drawLine(QPointF(x, s / 2 - half), QPointF(x, s / 2 + half));
        x += step;
    }
}

void drawAngles(QPainter& p, qreal s)
{
    const qreal cell = s * 0.34;
    const qreal gap = s * 0.08;
    const qreal left = (s - 2 * cell - gap) / 2;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col)
            p.drawRect(QRectF(left + col * (cell + gap), left + row * (cell + gap), cell, cell));
    }
}

} // namespace

namespace ClipKindIcons {

QPixmap imageNamed(const QString& name, int size, qreal devicePixelRatio)
{
    const bool white = name.endsWith(QLatin1String("_white"));
    const QString base = white ? name.chopped(6) : name;
    void (*draw)(QPainter&, qreal) = nullptr;
    if (base == QLatin1String("filmclip_icon"))
        draw = drawFilm;
    else if (base == QLatin1String("audioclip_icon"))
        draw = drawWave;
    else if (base == QLatin1String("multicam_icon"))
        draw = drawAngles;
    if (draw == nullptr)
        return QPixmap();

    QPixmap image(QSize(size, size) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = white ? QColor(Qt::white) : QGuiApplication::palette().color(QPalette::Text);
    QPen pen(ink);
    pen.setWidthF(qMax<qreal>(1.0, size / 14.0));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter, size);
    return image;
}

} // namespace ClipKindIcons
