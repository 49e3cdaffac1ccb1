#include "ColorHex.h"

#include "Log.h"

#include <QList>

#include <optional>

namespace ColorHex {

namespace {

// Reads a pair as a hexadecimal number the way a text scanner does: leading
// white space skipped, then as many hexadecimal digits as there are; no
// digit at all is no number.
std::optional<int> scanHexPair(const QString& pair)
{
    qsizetype i = 0;
    while (i < pair.size() && pair.at(i).isSpace())
        ++i;
    int value = 0;
    bool any = false;
    for (; i < pair.size(); ++i) {
        const char16_t c = pair.at(i).toLower().unicode();
        const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
        if (digit < 0)
            break;
        value = value * 16 + digit;
        any = true;
    }
    return any ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QColor colorWithHex(const QString& hex)
{
    QString digits = hex;
    digits.remove(QLatin1Char('#'));
    if (digits.size() != 3 && digits.size() != 6) {
        VELL_LOG(QStringLiteral("Hex color not three or six characters excluding hash: '%1'").arg(hex));
        return kFallbackColor;
    }
    const int repeat = digits.size() == 3 ? 2 : 1;
    QList<float> components;
    QString pending;
    for (const QChar c : digits) {
        if (c.isNull())
            break;
        for (int i = 0; i < repeat; ++i) {
            pending += c;
            if (pending.size() == 2) {
                if (const std::optional<int> value = scanHexPair(pending))
                    components << static_cast<float>(*value) / 255.0f;
                pending.clear();
            }
        }
    }
    while (components.size() < 3)
        components << 0.0f;
    return QColor::fromRgbF(components.at(0), components.at(1), components.at(2), 1.0f);
}

QString hexColor(const QColor& color)
{
    // From the 16-bit components, so that a colour read from "#FE0080"
    // writes the same digits again, and 0.999 cuts to FE.
    const QRgba64 rgb = color.toRgb().rgba64();
    const auto cut = [](quint16 component) { return static_cast<uint>(component) * 255u / 65535u; };
    return QStringLiteral("#%1%2%3")
        .arg(cut(rgb.red()), 2, 16, QLatin1Char('0'))
        .arg(cut(rgb.green()), 2, 16, QLatin1Char('0'))
        .arg(cut(rgb.blue()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor cvColorForRedGreenBlue(int red, int green, int blue)
{
    return cvColorForRedGreenBlueAlpha(red, green, blue, 1.0);
}

QColor cvColorForRedGreenBlueAlpha(int red, int green, int blue, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), static_cast<float>(alpha));
}

} // namespace ColorHex
