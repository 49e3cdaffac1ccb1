#include "VellUtilsSignupChecks.h"

#include "CloudServiceSettings.h"
#include "Log.h"
#include "PasswordBreachLookup.h"

#include <QRegularExpression>
#include <QSet>

namespace VellUtils {

namespace {

// The address pattern commonly published for RFC 5322, with its letters
// restricted to lower case: a dot-atom or quoted local part, then a domain
// of two or more labels or a bracketed address literal.
const QString kEmailPattern = QStringLiteral(
    R"((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
    R"(|"(?:[\x{01}-\x{08}\x{0b}\x{0c}\x{0e}-\x{1f}\x{21}\x{23}-\x{5b}\x{5d}-\x{7f}])"
    R"(|\\[\x{01}-\x{09}\x{0b}\x{0c}\x{0e}-\x{7f}])*"))"
    R"(@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)"
    R"(|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3})"
    R"((?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:)"
    R"((?:[\x{01}-\x{08}\x{0b}\x{0c}\x{0e}-\x{1f}\x{21}-\x{5a}\x{53}-\x{7f}])"
    R"(|\\[\x{01}-\x{09}\x{0b}\x{0c}\x{0e}-\x{7f}])+)\]))");

// The companion app, this product, the cloud service and the maker.
const QStringList kProductWords{QStringLiteral("corvantide"), QStringLiteral("vividodi"), QStringLiteral("reriziv"),
                                QStringLiteral("vellstrom")};

const QStringList kKeyboardRows{QStringLiteral("1234567890"), QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                                QStringLiteral("zxcvbnm")};

// Share of neighbouring pairs that, once reached, make a run.
constexpr double kRunShare = 0.7;

QChar leetLetter(QChar c)
{
    switch (c.unicode()) {
    case u'!': return u'i';
    case u'$': return u's';
    case u'0': return u'o';
    case u'1': return u'i';
    case u'3': return u'e';
    case u'4': return u'a';
    case u'5': return u's';
    case u'7': return u't';
    case u'@': return u'a';
    default: return c;
    }
}

QString withLeetLetters(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = leetLetter(c);
    return out;
}

bool isLowerLetter(QChar c)
{
    return c >= u'a' && c <= u'z';
}

// The text without the characters that are not a-z at its two ends.
QString letterCore(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && !isLowerLetter(text.at(first)))
        ++first;
    while (last > first && !isLowerLetter(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

const QSet<QString>& commonPasswordSet()
{
    // A function-local static: built once, safely from any thread.
    static const QSet<QString> set(commonPasswordList().cbegin(), commonPasswordList().cend());
    return set;
}

bool areKeyboardNeighbours(QChar a, QChar b)
{
    for (const QString& row : kKeyboardRows) {
        const qsizetype i = row.indexOf(a);
        const qsizetype j = row.indexOf(b);
        if (i >= 0 && j >= 0 && (i - j == 1 || j - i == 1))
            return true;
    }
    return false;
}

bool isMostlyARun(const QString& p)
{
    if (p.size() < 2)
        return false;
    qsizetype runs = 0;
    for (qsizetype i = 1; i < p.size(); ++i) {
        const int a = p.at(i - 1).unicode();
        const int b = p.at(i).unicode();
        if (a == b || a - b == 1 || b - a == 1 || areKeyboardNeighbours(p.at(i - 1), p.at(i)))
            ++runs;
    }
    return static_cast<double>(runs) / static_cast<double>(p.size() - 1) >= kRunShare;
}

} // namespace

bool isValidEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(kEmailPattern));
    return pattern.match(text).hasMatch();
}

bool areDelimitedEmailsValid(const QString& text)
{
    QString list = text.trimmed();
    list.remove(QLatin1Char(' '));
    if (list.isEmpty())
        return true;
    const QStringList pieces = list.split(QLatin1Char(','));
    return std::all_of(pieces.begin(), pieces.end(), [](const QString& piece) { return isValidEmailAddress(piece.trimmed()); });
}

int validateStringWithPatternCaseSensitive(const QString& text, const QString& pattern, bool caseSensitive)
{
    const QRegularExpression expression(pattern, caseSensitive ? QRegularExpression::NoPatternOption
                                                               : QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid()) {
        VELL_LOG(QStringLiteral("Unable to create regular expression"));
        return 0;
    }
    return expression.match(text).hasMatch() ? 1 : 0;
}

int strengthForPassword(const QString& password)
{
    if (password.isEmpty())
        return 0;
    const qsizetype length = password.size();
    int score = length < 6 ? 1 : (length <= 10 ? 2 : 3);
    for (const char* pattern : {"^(?=.*[A-Z]).*$", "^(?=.*[a-z]).*$", "^(?=.*[0-9]).*$", "^(?=.*[!@#$%&_]).*$"})
        score += validateStringWithPatternCaseSensitive(password, QString::fromLatin1(pattern), true);
    if (score <= 3)
        return 0;
    return score <= 5 ? 1 : 2;
}

bool isEasilyGuessedPasswordEmailFirstNameLastName(const QString& password, const QString& email,
                                                   const QString& firstName, const QString& lastName)
{
    const QString p = password.toLower();
    if (p.isEmpty())
        return true;

    QStringList forbidden = kProductWords;
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    for (const QString& word : {at >= 0 ? email.left(at) : email, firstName, lastName}) {
        const QString cleaned = word.toLower().trimmed();
        if (cleaned.size() >= 3)
            forbidden << cleaned;
    }
    if (std::any_of(forbidden.begin(), forbidden.end(), [&p](const QString& word) { return p.contains(word); }))
        return true;

    const QString core = letterCore(p);
    for (const QString& candidate : {p, withLeetLetters(p), core, withLeetLetters(core)}) {
        if (!candidate.isEmpty() && commonPasswordSet().contains(candidate))
            return true;
    }
    return isMostlyARun(p);
}

void checkPasswordBreachedCompletion(const QString& password, BreachCompletion completion)
{
    if (!completion)
        return;
    PasswordBreachLookup::start(CloudServiceSettings::breachedPasswordServiceAddress(), password, std::move(completion));
}

} // namespace VellUtils
