// Stepping a slate value to the next one (take 7 to 8, scene 12z to 12aa,
// 5' 11" to 6' 0", a composed file name's counters). How a value steps is
// decided by the field's input style code; the answer is the stepped value,
// and only composed file names are stepped in place.
//
// A value that cannot be stepped comes back exactly as it came in, case and
// all: a step never answers an empty or half-made text.

#include "TextFields.h"

#include "VellUtils.h"

#include <algorithm>
#include <limits>

namespace {

const QString kDegreeSign = QStringLiteral("°");
const QChar kInchMark = QLatin1Char('"');
const QChar kFootMark = QLatin1Char('\'');

// An eighth of a unit: the step of the "1/8" style.
constexpr double kEighth = 0.125;

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLowerLetter(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

// Position of the first ASCII digit, or -1.
qsizetype firstDigitPosition(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isAsciiDigit(text.at(i)))
            return i;
    }
    return -1;
}

// The first digit run of the text stepped; nothing when there is no digit or
// the step goes below 0.
std::optional<QString> stepFirstNumber(const QString& text, qint64 amount)
{
    const qsizetype start = firstDigitPosition(text);
    if (start < 0)
        return std::nullopt;
    return TextFields::incrementNumericValueByInRangeInString(amount, {start, 0}, text);
}

enum class LetterCase { Lower, Upper };

QString inCase(const QString& text, LetterCase letterCase)
{
    return letterCase == LetterCase::Upper ? text.toUpper() : text.toLower();
}

QString feetAndInchesText(qint64 feet, qint64 inches)
{
    return QString::number(feet) + kFootMark + QLatin1Char(' ') + QString::number(inches) + kInchMark;
}

QString stepEighths(const QString& value, qint64 amount)
{
    const double eighths = VellUtils::floatForEightsStr(value);
    // A step down from below one eighth would leave the scale.
    if (amount <= 0 && eighths < kEighth)
        return value;
    return VellUtils::stringForEightsFloat(eighths + static_cast<double>(amount) * kEighth);
}

QString stepDegrees(const QString& value, qint64 amount)
{
    const qint64 degrees = saturatingAdd(VellUtils::integerValue(QString(value).remove(kDegreeSign)), amount);
    return QString::number(degrees < 1 ? 0 : degrees) + kDegreeSign;
}

QString stepFeetAndInches(const QString& value, qint64 amount)
{
    const qsizetype footMark = value.indexOf(kFootMark);
    const qsizetype inchMark = value.indexOf(kInchMark);
    qint64 feet = footMark < 0 ? 0 : VellUtils::integerValue(value.left(footMark));
    qint64 inches = 0;
    if (inchMark >= 0) {
        const qsizetype from = footMark < 0 ? 0 : footMark + 1;
        if (inchMark > from)
            inches = VellUtils::integerValue(value.mid(from, inchMark - from).trimmed());
    }
    const qint64 n = saturatingAdd(inches, amount);
    if (n >= 12) {
        feet = saturatingAdd(feet, n / 12);
        inches = n % 12;
    } else if (n < 0 && feet < 1) {
        inches = 0;
    } else if (n < 0) {
        // Borrow whole feet for the inches taken; never below zero overall.
        const qint64 borrowed = (-n + 11) / 12;
        if (borrowed > feet) {
            feet = 0;
            inches = 0;
        } else {
            feet -= borrowed;
            inches = n + borrowed * 12;
        }
    } else {
        inches = n;
    }
    return feetAndInchesText(feet, inches);
}

QString stepNumberAfterLastSeparator(const QString& value, qint64 amount)
{
    qsizetype lastNonDigit = -1;
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        if (!isAsciiDigit(value.at(i))) {
            lastNonDigit = i;
            break;
        }
    }
    if (lastNonDigit < 0)
        return stepFirstNumber(value, amount).value_or(value);
    if (lastNonDigit == value.size() - 1)
        return value;
    return TextFields::incrementNumericValueByInRangeInString(amount, {lastNonDigit + 1, 0}, value).value_or(value);
}

QString stepLetterSuffix(const QString& value, qint64 amount, const QString& code)
{
    const LetterCase letterCase = code.startsWith(QLatin1String("123abc")) ? LetterCase::Lower : LetterCase::Upper;
    const bool skipsIAndO = code.startsWith(QLatin1String("123abc -io")) || code.startsWith(QLatin1String("123ABC -IO"));
    QString v = value.toLower();

    // Where the letter part starts: after the sitcom letter, or at the first
    // letter (after the first non-letter, for a value that begins with one).
    qsizetype start = 1;
    if (code != QLatin1String("SitCom2")) {
        start = -1;
        for (qsizetype i = 0; i < v.size() && start < 0; ++i) {
            if (isAsciiLowerLetter(v.at(i)))
                start = i;
        }
        if (start == 0) {
            qsizetype firstNonLetter = -1;
            for (qsizetype i = 0; i < v.size() && firstNonLetter < 0; ++i) {
                if (!isAsciiLowerLetter(v.at(i)))
                    firstNonLetter = i;
            }
            if (firstNonLetter >= 0) {
                start = -1;
                for (qsizetype i = firstNonLetter; i < v.size() && start < 0; ++i) {
                    if (isAsciiLowerLetter(v.at(i)))
                        start = i;
                }
            }
        }
        if (start < 0) {
            const std::optional<QString> stepped = stepFirstNumber(v, amount);
            return stepped ? inCase(*stepped, letterCase) : value;
        }
    }

    const QString suffix = v.mid(start);
    const qsizetype last = v.size() - 1;
    if (amount < 0 && suffix.endsWith(QLatin1Char('a'))) {
        if (suffix.size() < 2)
            return value;
        if (v.at(last - 1) == QLatin1Char('a'))
            v.replace(last - 1, 2, QStringLiteral("z"));
        else
            v.replace(last - 1, 2, TextFields::incrementAlphaCharBy(v.at(last - 1), amount) + QLatin1Char('z'));
    } else if (amount > 0 && suffix.endsWith(QLatin1String("zz"))) {
        v.replace(last - 1, 2, QStringLiteral("a"));
    } else if (amount > 0 && suffix.endsWith(QLatin1Char('z'))) {
        if (suffix == QLatin1String("z"))
            v.replace(last, 1, QStringLiteral("aa"));
        else
            v.replace(last - 1, 2, TextFields::incrementAlphaCharBy(v.at(last - 1), amount) + QLatin1Char('a'));
    } else {
        QString stepped = TextFields::incrementAlphaCharBy(v.at(last), amount);
        if (skipsIAndO && (stepped == QLatin1String("i") || stepped == QLatin1String("o")))
            stepped = TextFields::incrementAlphaCharBy(v.at(last), saturatingAdd(amount, amount));
        v.replace(last, 1, stepped);
    }
    return inCase(v, letterCase);
}

} // namespace

// ---- The three small steps -----------------------------------------------------------

QString TextFields::incrementAlphaCharBy(QChar character, qint64 amount)
{
    return QString(QChar(static_cast<char16_t>(character.unicode() + amount)));
}

std::optional<QString> TextFields::incrementNumericValueByInRangeInString(qint64 amount, TextRange range,
                                                                          const QString& text)
{
    const qsizetype start = range.location;
    if (start == TextRange::kNotFound || start < 0 || start > text.size())
        return std::nullopt;
    qsizetype end = start;
    while (end < text.size() && isAsciiDigit(text.at(end)))
        ++end;
    const QString run = text.mid(start, end - start);
    // Leading zeros carry no value; a number beyond 18 significant digits is
    // not something a slate counts, and stepping it could not be exact.
    qsizetype firstSignificant = 0;
    while (firstSignificant < run.size() && run.at(firstSignificant) == QLatin1Char('0'))
        ++firstSignificant;
    if (run.size() - firstSignificant > 18)
        return std::nullopt;
    const qint64 stepped = saturatingAdd(run.isEmpty() ? 0 : run.toLongLong(), amount);
    if (stepped < 0)
        return std::nullopt;
    const QString digits = QString::number(stepped).rightJustified(run.size(), QLatin1Char('0'));
    return QString(text).replace(start, run.size(), digits);
}

std::optional<QString> TextFields::incrementSitComRootByUsingScenesArray(const QString& value, qint64 amount,
                                                                         const QStringList& scenes)
{
    const qsizetype place = scenes.indexOf(value);
    if (place < 0)
        return std::nullopt;
    const qsizetype count = scenes.size();
    // The lists go round: after the last entry the first, before the first the last.
    const qsizetype next = amount > 0 ? (place + 1) % count : (place + count - 1) % count;
    return scenes.at(next);
}

// ---- Stepping a value -------------------------------------------------------------------

QString TextFields::stringByIncrementingStringByWithInputStyleForFieldName(const QString& value, qint64 amount,
                                                                           const QString& inputStyle,
                                                                           const QString& fieldName)
{
    if (value.isEmpty())
        return value;
    QString code = inputStyle.isNull() ? QStringLiteral("123") : inputStyle;

    if (code == QLatin1String("SitCom"))
        return incrementSitComRootByUsingScenesArray(value, amount, m_sitCom1ScenesArray).value_or(value);
    if (code == QLatin1String("SitCom2") && value.size() == 1)
        return incrementSitComRootByUsingScenesArray(value, amount, m_sitCom2ScenesArray).value_or(value);

    static const QStringList steppedPrefixes = {
        QStringLiteral("123"), QStringLiteral("FILE"), QStringLiteral("F_"), QStringLiteral("SitCom2"),
        QStringLiteral("1/8"),
    };
    if (std::none_of(steppedPrefixes.begin(), steppedPrefixes.end(),
                     [&code](const QString& prefix) { return code.startsWith(prefix); }))
        code = QStringLiteral("123");

    if (code == QLatin1String("1/8"))
        return stepEighths(value, amount);
    if (code == QStringLiteral("123°"))
        return stepDegrees(value, amount);
    if (code == QLatin1String("123 ft/in"))
        return stepFeetAndInches(value, amount);
    if (code == QLatin1String("123"))
        return stepFirstNumber(value, amount).value_or(value);
    if (code.startsWith(QLatin1String("F_")) || code == QLatin1String("FILE"))
        return incrementComposedFilenameFieldBy(fieldName, amount);
    if (code == QLatin1String("123/123") || code == QLatin1String("123.123") || code == QLatin1String("123-123"))
        return stepNumberAfterLastSeparator(value, amount);
    if (code.startsWith(QLatin1String("123abc")) || code.startsWith(QLatin1String("123ABC"))
        || code == QLatin1String("SitCom2"))
        return stepLetterSuffix(value, amount, code);
    return value;
}

QString TextFields::incrementComposedFilenameFieldBy(const QString& fieldName, qint64 amount)
{
    if (!fieldName.startsWith(QLatin1String("ScriptCamera"))) {
        incrementFilenameForBaseByAmount(fieldName, amount);
        return textForFieldNamed(fieldName);
    }
    // The swipe form steps the camera being worked on, not all 26.
    incrementFilenameForBaseByAmount(QStringLiteral("%1_Swipe").arg(fieldName), amount);
    const qint64 cameraIndex = VellUtils::integerValue(textForFieldNamed(QStringLiteral("scriptCameraIndex")));
    return textForScriptCameraIndexFieldNamed(cameraIndex, fieldName);
}
