#include "HtmlEntities.h"

#include <QHash>

namespace HtmlEntities {

namespace {

struct NamedEntity {
    char32_t codePoint;
    const char* name;
};

// The HTML 4 names of the Latin-1 range and of the typographic characters a
// note is likely to hold.
constexpr NamedEntity kEntities[] = {
    {34, "quot"}, {38, "amp"}, {60, "lt"}, {62, "gt"},
    {160, "nbsp"}, {161, "iexcl"}, {162, "cent"}, {163, "pound"}, {164, "curren"}, {165, "yen"},
    {166, "brvbar"}, {167, "sect"}, {168, "uml"}, {169, "copy"}, {170, "ordf"}, {171, "laquo"},
    {172, "not"}, {173, "shy"}, {174, "reg"}, {175, "macr"}, {176, "deg"}, {177, "plusmn"},
    {178, "sup2"}, {179, "sup3"}, {180, "acute"}, {181, "micro"}, {182, "para"}, {183, "middot"},
    {184, "cedil"}, {185, "sup1"}, {186, "ordm"}, {187, "raquo"}, {188, "frac14"}, {189, "frac12"},
    {190, "frac34"}, {191, "iquest"}, {192, "Agrave"}, {193, "Aacute"}, {194, "Acirc"}, {195, "Atilde"},
    {196, "Auml"}, {197, "Aring"}, {198, "AElig"}, {199, "Ccedil"}, {200, "Egrave"}, {201, "Eacute"},
    {202, "Ecirc"}, {203, "Euml"}, {204, "Igrave"}, {205, "Iacute"}, {206, "Icirc"}, {207, "Iuml"},
    {208, "ETH"}, {209, "Ntilde"}, {210, "Ograve"}, {211, "Oacute"}, {212, "Ocirc"}, {213, "Otilde"},
    {214, "Ouml"}, {215, "times"}, {216, "Oslash"}, {217, "Ugrave"}, {218, "Uacute"}, {219, "Ucirc"},
    {220, "Uuml"}, {221, "Yacute"}, {222, "THORN"}, {223, "szlig"}, {224, "agrave"}, {225, "aacute"},
    {226, "acirc"}, {227, "atilde"}, {228, "auml"}, {229, "aring"}, {230, "aelig"}, {231, "ccedil"},
    {232, "egrave"}, {233, "eacute"}, {234, "ecirc"}, {235, "euml"}, {236, "igrave"}, {237, "iacute"},
    {238, "icirc"}, {239, "iuml"}, {240, "eth"}, {241, "ntilde"}, {242, "ograve"}, {243, "oacute"},
    {244, "ocirc"}, {245, "otilde"}, {246, "ouml"}, {247, "divide"}, {248, "oslash"}, {249, "ugrave"},
    {250, "uacute"}, {251, "ucirc"}, {252, "uuml"}, {253, "yacute"}, {254, "thorn"}, {255, "yuml"},
    {338, "OElig"}, {339, "oelig"}, {352, "Scaron"}, {353, "scaron"}, {376, "Yuml"}, {402, "fnof"},
    {710, "circ"}, {732, "tilde"}, {8211, "ndash"}, {8212, "mdash"}, {8216, "lsquo"}, {8217, "rsquo"},
    {8218, "sbquo"}, {8220, "ldquo"}, {8221, "rdquo"}, {8222, "bdquo"}, {8224, "dagger"},
    {8225, "Dagger"}, {8226, "bull"}, {8230, "hellip"}, {8240, "permil"}, {8249, "lsaquo"},
    {8250, "rsaquo"}, {8364, "euro"}, {8482, "trade"},
};

const QHash<char32_t, QString>& namesByCodePoint()
{
    static const QHash<char32_t, QString> names = [] {
        QHash<char32_t, QString> table;
        for (const NamedEntity& entity : kEntities)
            table.insert(entity.codePoint, QString::fromLatin1(entity.name));
        return table;
    }();
    return names;
}

} // namespace

QString nameForCodePoint(char32_t codePoint)
{
    return namesByCodePoint().value(codePoint);
}

char32_t codePointForName(const QString& name)
{
    static const QHash<QString, char32_t> codePoints = [] {
        QHash<QString, char32_t> table;
        for (const NamedEntity& entity : kEntities)
            table.insert(QString::fromLatin1(entity.name), entity.codePoint);
        return table;
    }();
    return codePoints.value(name, 0);
}

QString encode(const QString& text)
{
    QString encoded;
    encoded.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint == U'\'') {
            // HTML 4 has no name for the apostrophe.
            encoded += QStringLiteral("&#39;");
            continue;
        }
        const QString name = codePoint < 128 && codePoint != U'&' && codePoint != U'<' && codePoint != U'>'
                && codePoint != U'"'
            ? QString()
            : nameForCodePoint(codePoint);
        if (!name.isEmpty())
            encoded += QLatin1Char('&') + name + QLatin1Char(';');
        else if (codePoint < 128)
            encoded += QChar(static_cast<char16_t>(codePoint));
        else
            encoded += QStringLiteral("&#%1;").arg(static_cast<uint>(codePoint));
    }
    return encoded;
}

} // namespace HtmlEntities
