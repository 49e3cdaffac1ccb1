#include "TextServices.h"

#include "IcuSupport.h"

#include <QHash>
#include <QLocale>

#include <unicode/coll.h>
#include <unicode/translit.h>

#include <memory>

using IcuSupport::fromIcu;
using IcuSupport::toIcu;

namespace TextServices {

namespace {

enum class Ordering { CaseInsensitive, Standard };

// Collators and transliterators are costly to make and not safe to share
// across threads: each thread keeps its own.
icu::Collator* collatorFor(const QString& localeName, Ordering ordering)
{
    thread_local QHash<QString, std::shared_ptr<icu::Collator>> collators;
    const QString locale = localeName.isEmpty() ? IcuSupport::currentLocaleName() : localeName;
    const QString key = locale + (ordering == Ordering::Standard ? QStringLiteral("|std") : QStringLiteral("|ci"));
    auto found = collators.constFind(key);
    if (found == collators.constEnd()) {
        UErrorCode status = U_ZERO_ERROR;
        std::shared_ptr<icu::Collator> made(icu::Collator::createInstance(IcuSupport::localeForName(locale), status));
        if (U_FAILURE(status))
            made.reset();
        if (made) {
            // Secondary strength: accents count, case does not.
            made->setStrength(icu::Collator::SECONDARY);
            if (ordering == Ordering::Standard)
                made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
        found = collators.insert(key, made);
    }
    return found.value().get();
}

icu::Transliterator* transliterator(const char* id)
{
    thread_local QHash<QByteArray, std::shared_ptr<icu::Transliterator>> made;
    const QByteArray key(id);
    auto found = made.constFind(key);
    if (found == made.constEnd()) {
        UErrorCode status = U_ZERO_ERROR;
        std::shared_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            t.reset();
        found = made.insert(key, t);
    }
    return found.value().get();
}

int compareWith(icu::Collator* collator, const QString& a, const QString& b)
{
    if (!collator)
        return QString::compare(a, b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compare(toIcu(a), toIcu(b), status);
    if (U_FAILURE(status))
        return QString::compare(a, b, Qt::CaseInsensitive);
    return int(result);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

int localizedCaseInsensitiveCompare(const QString& a, const QString& b, const QString& localeName)
{
    return compareWith(collatorFor(localeName, Ordering::CaseInsensitive), a, b);
}

int localizedStandardCompare(const QString& a, const QString& b, const QString& localeName)
{
    return compareWith(collatorFor(localeName, Ordering::Standard), a, b);
}

int numericCompare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a.at(i)) && isAsciiDigit(b.at(j))) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isAsciiDigit(a.at(endA)))
                ++endA;
            while (endB < b.size() && isAsciiDigit(b.at(endB)))
                ++endB;
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA + 1 < endA && a.at(startA) == QLatin1Char('0'))
                ++startA;
            while (startB + 1 < endB && b.at(startB) == QLatin1Char('0'))
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            const int digits = QStringView(a).mid(startA, lengthA).compare(QStringView(b).mid(startB, lengthB));
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

QString asciiTransliteration(const QString& text)
{
    icu::Transliterator* t = transliterator("NFD; [:Nonspacing Mark:] Remove; NFC; Latin-ASCII");
    QString out = text;
    if (t) {
        icu::UnicodeString value = toIcu(text);
        t->transliterate(value);
        out = fromIcu(value);
    }
    QString ascii;
    ascii.reserve(out.size());
    for (const uint codePoint : out.toUcs4())
        ascii += codePoint <= 0x7F ? QChar(char16_t(codePoint)) : QLatin1Char('?');
    out = ascii;
    return out;
}

QString foldingDiacritics(const QString& text, const QString& localeName)
{
    Q_UNUSED(localeName);
    icu::Transliterator* t = transliterator("NFD; [:Nonspacing Mark:] Remove; NFC");
    if (!t)
        return text;
    icu::UnicodeString value = toIcu(text);
    t->transliterate(value);
    return fromIcu(value);
}

QString upperCase(const QString& text, const QString& localeName)
{
    icu::UnicodeString value = toIcu(text);
    value.toUpper(IcuSupport::localeForName(localeName));
    return fromIcu(value);
}

QString lowerCase(const QString& text, const QString& localeName)
{
    icu::UnicodeString value = toIcu(text);
    value.toLower(IcuSupport::localeForName(localeName));
    return fromIcu(value);
}

QString displayNameForLanguage(const QString& languageCode, const QString& localeName)
{
    if (languageCode.isEmpty())
        return QString();
    const icu::Locale language(languageCode.toUtf8().constData());
    icu::UnicodeString name;
    language.getDisplayLanguage(IcuSupport::localeForName(localeName), name);
    const QString result = fromIcu(name);
    return result.compare(languageCode, Qt::CaseInsensitive) == 0 ? QString() : result;
}

QString displayNameForRegion(const QString& regionCode, const QString& localeName)
{
    if (regionCode.isEmpty())
        return QString();
    const icu::Locale region("", regionCode.toUtf8().constData());
    icu::UnicodeString name;
    region.getDisplayCountry(IcuSupport::localeForName(localeName), name);
    const QString result = fromIcu(name);
    return result.compare(regionCode, Qt::CaseInsensitive) == 0 ? QString() : result;
}

QString systemLocaleName()
{
    const QString name = QLocale::system().name();
    return name == QLatin1String("C") ? QStringLiteral("en_US_POSIX") : name;
}

} // namespace TextServices
