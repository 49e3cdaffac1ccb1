#include "MainListCells.h"

#include "AppServices.h"
#include "ColorHex.h"
#include "LocalizedStrings.h"
#include "VellUtilsText.h"
#include "VellUtilsTimecode.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>

namespace MainListCells {

QString logKindText(const LogCellValues& row)
{
    if (row.isShot)
        return NSLocalizedString(QStringLiteral("Shot"));
    static const QHash<QString, QString> keys = {
        {QStringLiteral("tolvane_L"), QStringLiteral("Location")},
        {QStringLiteral("tolvane_P"), QStringLiteral("People")},
        {QStringLiteral("tolvane_A"), QStringLiteral("Activity")},
        {QStringLiteral("tolvane_T"), QStringLiteral("Topic")},
        {QStringLiteral("tolvane_M"), QStringLiteral("MarkerNote")},
        {QStringLiteral("marker"), QStringLiteral("MarkerNote")},
        {QStringLiteral("mixer"), QStringLiteral("MixerNote")},
        {QStringLiteral("camera"), QStringLiteral("CameraNote")},
        {QStringLiteral("keywords"), QStringLiteral("Keywords")},
    };
    if (row.kind == QLatin1String("tolvane_F"))
        return QStringLiteral("%1/%2").arg(NSLocalizedString(QStringLiteral("Fav")),
                                           NSLocalizedString(QStringLiteral("Reject")));
    return NSLocalizedString(keys.value(row.kind, QStringLiteral("ShotNote")));
}

QString loggedContentText(const QString& content)
{
    QString text = content;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString datesText(double dateCreated, double dateOut)
{
    if (dateCreated <= 0)
        return QString();
    const QString start = myApp()->stringFromDateDouble(dateCreated);
    if (dateOut > dateCreated) {
        const QString end = myApp()->stringFromDateDouble(dateOut);
        if (end != start)
            return QStringLiteral("%1 - %2").arg(start, end);
    }
    return start;
}

QString logTimecodeText(const QString& timecode, bool dropFrame)
{
    if (timecode.isEmpty())
        return QStringLiteral("-");
    return myApp()->stringFromTimecodeStringWithColonsDropFrame(timecode, true, dropFrame);
}

QString logFpsText(const QString& fps, bool dropFrame)
{
    double rate = VellUtils::doubleValue(fps);
    if (rate == 0)
        rate = 30;
    return VellUtils::stringForFPSDropFrame(rate, dropFrame);
}

bool isSelfMatchedNoteKind(const QString& kind)
{
    return kind.startsWith(QLatin1String("tolvane")) || kind.startsWith(QLatin1String("marker"))
        || kind.startsWith(QLatin1String("transcript"));
}

QString logMatchText(const LogCellValues& row)
{
    if (row.isShot || isSelfMatchedNoteKind(row.kind))
        return QString::number(row.matchCount);
    return row.hasTake && row.takeMatchCount > 0 ? QStringLiteral("+") : QStringLiteral("-");
}

std::optional<QColor> swatchColor(const QString& colorName)
{
    if (colorName.isEmpty() || colorName == QLatin1String("FFFFFF"))
        return std::nullopt;
    static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    if (!hex.match(colorName).hasMatch())
        return std::nullopt;
    return ColorHex::colorWithHex(colorName);
}

QString clipKindIconName(qint64 multicamType, bool isAudioClip, bool selected)
{
    QString name = multicamType == 1 ? QStringLiteral("multicam_icon")
                   : isAudioClip     ? QStringLiteral("audioclip_icon")
                                     : QStringLiteral("filmclip_icon");
    return selected ? QStringLiteral("%1_white").arg(name) : name;
}

QString clipDateText(double matchDate)
{
    if (matchDate <= 0)
        return QStringLiteral("-");
    return myApp()->stringFromDateDouble(matchDate);
}

QString clipTimecodeText(double seconds, double fps, bool dropFrame)
{
    return VellUtils::stringFromTimeWithColonsFPSDropFrame(seconds, true, static_cast<double>(static_cast<float>(fps)),
                                                           dropFrame);
}

QString clipFpsText(double fps, bool dropFrame)
{
    return VellUtils::stringForFPSDropFrame(fps, dropFrame);
}

QFont monospacedDigitsFontOfSize(int pixelSize)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != width) {
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setPixelSize(pixelSize - 1);
            return fixed;
        }
    }
    return font;
}

QFont monospacedDigitsFont()
{
    return monospacedDigitsFontOfSize(13);
}

} // namespace MainListCells
