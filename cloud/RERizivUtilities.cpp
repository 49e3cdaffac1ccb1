#include "RERiziv.h"

#include "VellServerSession.h"

#include "HtmlEntities.h"
#include "Log.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

// One character reference at text[start] == '&': the character it names
// and the index after it; nullopt when it is no reference, so the "&" stays.
std::optional<std::pair<char32_t, qsizetype>> readReference(const QString& text, qsizetype start)
{
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'), start + 1);
    if (semicolon < 0 || semicolon - start > 32)
        return std::nullopt;
    const QString body = text.mid(start + 1, semicolon - start - 1);
    if (body.isEmpty())
        return std::nullopt;
    char32_t code = 0;
    if (body.startsWith(QLatin1Char('#'))) {
        const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
        bool ok = false;
        const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return std::nullopt;
        const bool valid = value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        code = valid ? value : 0xFFFD;
    } else if (body == QLatin1String("apos")) {
        code = U'\'';
    } else {
        code = HtmlEntities::codePointForName(body);
        if (code == 0)
            return std::nullopt;
    }
    return std::make_pair(code, semicolon + 1);
}

// Windows-1252 bytes of the text; nullopt when a character has no byte.
std::optional<QByteArray> windows1252Bytes(const QString& text)
{
    // The characters of bytes 0x80 to 0x9F; the five bytes Windows leaves
    // undefined stand for the control characters of the same number.
    static const char16_t kHighRow[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar unit : text) {
        const char16_t c = unit.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes.append(static_cast<char>(c));
            continue;
        }
        const auto* found = std::find(std::begin(kHighRow), std::end(kHighRow), c);
        if (found == std::end(kHighRow))
            return std::nullopt;
        bytes.append(static_cast<char>(0x80 + (found - std::begin(kHighRow))));
    }
    return bytes;
}

QString withoutUnknownName(const QString& name)
{
    return name == QLatin1String("Unknown") ? QString() : name;
}

} // namespace

QString RERiziv::stringByDecodingHTMLEntitiesInString(const QString& text)
{
    // A text escaped twice for the ampersand is decoded twice.
    QString source = text;
    source.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QString decoded;
    decoded.reserve(source.size());
    qsizetype i = 0;
    while (i < source.size()) {
        const qsizetype amp = source.indexOf(QLatin1Char('&'), i);
        if (amp < 0) {
            decoded += QStringView(source).mid(i);
            break;
        }
        decoded += QStringView(source).mid(i, amp - i);
        if (const auto reference = readReference(source, amp)) {
            decoded += QString::fromUcs4(&reference->first, 1);
            i = reference->second;
        } else {
            decoded += QLatin1Char('&');
            i = amp + 1;
        }
    }
    return decoded;
}

QString RERiziv::stringByFixingMojibake(const QString& text)
{
    static const QString kMarks = QStringLiteral("ÃâÂ");
    if (text.isEmpty() || std::none_of(kMarks.begin(), kMarks.end(), [&text](QChar mark) { return text.contains(mark); }))
        return text;
    const std::optional<QByteArray> bytes = windows1252Bytes(text);
    if (!bytes)
        return text;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString fixed = utf8.decode(*bytes);
    if (utf8.hasError() || fixed.isEmpty() || fixed == text)
        return text;
    return fixed;
}

QString RERiziv::guiStringForUserNameFirstLastEmail(const QString& userName, const QString& first, const QString& last,
                                                    const QString& email)
{
    QString firstName = withoutUnknownName(first);
    QString lastName = withoutUnknownName(last);
    if (firstName.isEmpty() && lastName.isEmpty() && !userName.isEmpty() && userName.contains(QLatin1Char(','))) {
        const qsizetype comma = userName.indexOf(QLatin1Char(','));
        lastName = withoutUnknownName(userName.left(comma).trimmed());
        firstName = withoutUnknownName(userName.mid(comma + 1).trimmed());
    }
    if (!firstName.isEmpty() && !lastName.isEmpty())
        return firstName + QLatin1Char(' ') + lastName;
    if (!firstName.isEmpty())
        return firstName;
    if (!lastName.isEmpty())
        return lastName;
    return email;
}

bool RERiziv::isPlainFileName(const QString& text)
{
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..")
        && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')) && !text.contains(QChar(0));
}

QStringList RERiziv::itemsOfReplyElement(const QString& elementText)
{
    if (!elementText.contains(QLatin1String("<item>")))
        return {};
    return VellServerSession::taggedArrayFromStr(QStringLiteral("item"), elementText);
}

void RERiziv::addPathToArray(const QString& path, QStringList& list)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (list.contains(path)) {
        VELL_LOG(QStringLiteral("ALREADY ADDED PATH: '%1'").arg(path));
        return;
    }
    if (path.endsWith(QLatin1String("userdata.sql")))
        list.prepend(path);
    else
        list.append(path);
}
