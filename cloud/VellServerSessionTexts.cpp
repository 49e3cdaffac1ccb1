#include "VellServerSession.h"

#include <QCryptographicHash>

QString VellServerSession::taggedDataFromStr(const QString& tag, const QString& text)
{
    const QString empty = QStringLiteral("<%1 />").arg(tag);
    const QString opening = QStringLiteral("<%1>").arg(tag);
    const QString closing = QStringLiteral("</%1>").arg(tag);
    if (text.contains(empty))
        return QString(QLatin1String(""));
    const qsizetype open = text.indexOf(opening);
    const qsizetype close = text.indexOf(closing);
    if (open < 0 || close < 0 || close < open + opening.size())
        return QString(QLatin1String(""));
    const qsizetype start = open + opening.size();
    return text.mid(start, close - start);
}

QStringList VellServerSession::taggedArrayFromStr(const QString& tag, const QString& text)
{
    const QString empty = QStringLiteral("<%1 />").arg(tag);
    const QString opening = QStringLiteral("<%1>").arg(tag);
    const QString closing = QStringLiteral("</%1>").arg(tag);
    if (text.contains(empty))
        return {};
    const qsizetype open = text.indexOf(opening);
    const qsizetype close = text.lastIndexOf(closing);
    QString inner;
    if (open >= 0 && close >= 0 && close >= open + opening.size())
        inner = text.mid(open + opening.size(), close - open - opening.size());
    inner.remove(QLatin1Char('\n'));
    inner.remove(QLatin1Char('\t'));
    inner.remove(closing);
    return inner.trimmed().split(opening);
}

QString VellServerSession::mimeContentTypeForPath(const QString& path)
{
    static const struct {
        const char* ending;
        const char* type;
    } kTypes[] = {
        {".zip", "application/zip"}, {".jpg", "image/jpeg"},          {".png", "image/x-png"},
        {".sql", "application/x-sqlite3"}, {".xml", "application/xml"},
    };
    const QString lower = path.toLower();
    for (const auto& entry : kTypes) {
        if (lower.endsWith(QLatin1String(entry.ending)))
            return QString::fromLatin1(entry.type);
    }
    return QStringLiteral("text/plain");
}

QString VellServerSession::hashKeyForDataSecret(const QString& data, const QString& secret)
{
    const qsizetype nul = secret.indexOf(QChar(0));
    const QString usedSecret = nul < 0 ? secret : secret.left(nul);
    return QString::fromLatin1(
        QCryptographicHash::hash(data.toUtf8() + usedSecret.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString VellServerSession::sha1HashKeyForDataSecret(const QString& data, const QString& secret)
{
    return QString::fromLatin1(QCryptographicHash::hash((data + secret).toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString VellServerSession::createEncodedString(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
