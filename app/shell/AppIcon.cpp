#include "AppIcon.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace AppIcon {

namespace {
const char* const kIconResource = ":/vividodi/corvantide-vividodi.svg";

QPixmap render(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QString::fromLatin1(kIconResource));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}
} // namespace

QIcon icon()
{
    static const QIcon made = [] {
        QIcon result;
        for (int side : {16, 24, 32, 48, 64, 128, 256, 512})
            result.addPixmap(render(side));
        return result;
    }();
    return made;
}

} // namespace AppIcon
