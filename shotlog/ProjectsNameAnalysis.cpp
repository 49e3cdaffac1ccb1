// Production names taken apart: the significant words of a name, the short
// abbreviation proposed for a project that has none, the episode number a
// name ends with, and the title prefix that names files and titles after a
// project. Texts in, texts out; only the by-project forms read the database.

#include "Projects.h"

#include <QRegularExpression>
#include <QStringView>

#include <algorithm>

#include <array>

namespace {

// Counted in UTF-16 units, as QString::size() counts, so a character outside the basic plane uses
// two of the twelve.
constexpr qsizetype kAbbrevLength = 12;

// A no-break space is a space separator and so splits words like a plain space. A line break is
// neither a tab nor a space separator and stays inside its piece.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Letters, marks and numbers of any script.
bool isLetterOrDigit(char32_t codePoint)
{
    // Marks count as well, so an accent stored as a separate combining character stays with its
    // letter in an abbreviation.
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isLetter(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    // Relies on Qt listing the five letter categories next to each other, from Letter_Uppercase to
    // Letter_Other.
    return category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
}

// The pieces of a name between blanks, empty pieces left out.
QStringList blankSeparatedPieces(const QString& name)
{
    QStringList pieces;
    QString piece;
    for (QChar c : name) {
        if (isBlank(c)) {
            if (!piece.isEmpty())
                pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no blank after it to close it, so it is added here.
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// True for "2024-05-01" and "24/7", false for "3D". An empty word would pass too, so the caller
// sorts those out first.
bool consistsOnlyOfNumberCharacters(const QString& word)
{
    static const QString numberCharacters = QStringLiteral("0123456789-/.");
    return std::all_of(word.begin(), word.end(), [](QChar c) { return numberCharacters.contains(c); });
}

bool isDecimalDigits(const QString& piece)
{
    // isDigit() accepts the decimal digits of other scripts too. An empty piece must fail here
    // because all_of answers true for an empty range.
    return !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.isDigit(); });
}

bool isStopWord(const QString& word)
{
    static const std::array<const char*, 11> stopWords = {"the", "of", "a",  "an", "and", "or",
                                                          "to",  "in", "on", "at", "for"};
    const QString lower = word.toLower();
    return std::any_of(stopWords.begin(), stopWords.end(), [&lower](const char* w) { return lower == QLatin1String(w); });
}

bool isTagWord(const QString& word)
{
    const QString lower = word.toLower();
    return lower == QLatin1String("pilot") || lower == QLatin1String("rehearsal") || lower == QLatin1String("reshoot");
}

QString lettersAndDigitsOf(const QString& word)
{
    // Going by code points rather than QChars keeps a surrogate pair together, so it is judged and
    // copied as one character.
    QString kept;
    for (char32_t codePoint : word.toUcs4()) {
        if (isLetterOrDigit(codePoint))
            kept += QString::fromUcs4(&codePoint, 1);
    }
    return kept;
}

// Punctuation in front is passed over, so "(night" gives "N". A word without a letter or digit
// adds nothing to the initials.
QString firstLetterOrDigitUpperCased(const QString& word)
{
    for (char32_t codePoint : word.toUcs4()) {
        if (isLetterOrDigit(codePoint))
            return QString::fromUcs4(&codePoint, 1).toUpper();
    }
    return QString();
}

} // namespace

QStringList Projects::significantWordsFromProduction(const QString& production)
{
    static const QRegularExpression trailingDigits(QStringLiteral("[0-9]+$"));
    QStringList words;
    // "The Long Road2 #4 2024" gives "The", "Long" and "Road": "#4" and "2024" are skipped and
    // "Road2" loses its digit. Stop words stay in the list; the abbreviation decides about them.
    for (const QString& piece : blankSeparatedPieces(production)) {
        const QString trimmed = trimmedOfBlanks(piece);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // A date, a number or a range says nothing about the title.
        if (consistsOnlyOfNumberCharacters(trimmed))
            continue;
        const QString word = QString(trimmed).remove(trailingDigits);
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

QString Projects::suggestedAbbrevFromProduction(const QString& production)
{
    QStringList words = significantWordsFromProduction(production);
    // A title made of numbers alone has no significant word, so the name itself is used: "1917"
    // stays "1917" and "24/7" becomes "247".
    if (words.isEmpty())
        return sanitizedAbbrev(production);
    // Tag words go only from the end, and one word is always left, so a production called just
    // "Pilot" keeps its name.
    while (words.size() > 1 && isTagWord(words.last()))
        words.removeLast();

    QString abbrev;
    // The count is taken with stop words still in the list. "The Long Road" has three words and
    // gives the initials "TLR"; "The Bridge" has two, loses "The" and gives "Bridge".
    if (words.size() < 3) {
        QStringList kept;
        for (const QString& word : std::as_const(words)) {
            if (!isStopWord(word))
                kept << word;
        }
        // A name made only of stop words would end up empty, so they are all kept: "On And" gives
        // "OnAnd".
        if (kept.isEmpty())
            kept = words;
        for (const QString& word : std::as_const(kept))
            abbrev += lettersAndDigitsOf(word);
    } else {
        for (const QString& word : std::as_const(words))
            abbrev += firstLetterOrDigitUpperCased(word);
    }
    // Cuts joined words to the limit: "MidnightHarbor" becomes "MidnightHarb".
    return sanitizedAbbrev(abbrev);
}

QString Projects::sanitizedAbbrev(const QString& text)
{
    QString abbrev;
    for (char32_t codePoint : text.toUcs4()) {
        if (abbrev.size() >= kAbbrevLength)
            break;
        // Of the blanks only the plain space passes. A tab or no-break space is dropped and the
        // words around it join up.
        if (!isLetterOrDigit(codePoint) && codePoint != U'-' && codePoint != U' ')
            continue;
        const QString character = QString::fromUcs4(&codePoint, 1);
        // A character outside the basic plane is never cut in half.
        if (abbrev.size() + character.size() > kAbbrevLength)
            break;
        abbrev += character;
    }
    // Trimmed after the cut because the twelfth character may be a space: "Night Shift of" is cut
    // to "Night Shift " and ends as "Night Shift".
    return trimmedOfBlanks(abbrev);
}

QString Projects::trailingEpisodeDigitsFromProduction(const QString& production)
{
    const QString name = trimmedOfBlanks(production);
    // An explicit episode word wins over any loose number: "Harbor Ep #07 Part 2" gives "07", with
    // its zero kept. The word boundary keeps the "ep" of "Step 4" from matching.
    static const QRegularExpression episodeWord(QStringLiteral("\\b(?:episode|ep)\\s*#?\\s*(\\d{1,4})"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = episodeWord.match(name);
    if (match.hasMatch())
        return match.captured(1);

    // Without an episode word the last piece made only of digits counts, wherever it stands:
    // "Studio 54 Live" gives "54". The name must also hold a piece with a letter, so "1917" is a
    // title and not an episode.
    QString candidate;
    bool hasWord = false;
    for (const QString& piece : blankSeparatedPieces(name)) {
        if (isDecimalDigits(piece)) {
            candidate = piece;
            continue;
        }
        const QList<uint> codePoints = piece.toUcs4();
        if (std::any_of(codePoints.begin(), codePoints.end(), [](uint c) { return isLetter(c); }))
            hasWord = true;
    }
    return hasWord ? candidate : QString();
}

QString Projects::productionNameWithoutTrailingEpisode(const QString& production)
{
    const QString name = trimmedOfBlanks(production);
    const QString episode = trailingEpisodeDigitsFromProduction(name);
    // Only digits at the very end are cut: "Harbor 12" becomes "Harbor", while "Studio 54 Live"
    // stays whole although "54" was found in it.
    if (episode.isEmpty() || !name.endsWith(episode))
        return name;
    return trimmedOfBlanks(name.chopped(episode.size()));
}

QString Projects::filenameRootForProductionAbbrevUseAbbrev(const QString& production, const QString& abbrev,
                                                           bool useAbbrev)
{
    if (!useAbbrev)
        return productionNameWithoutTrailingEpisode(production);
    // A stored abbreviation with no usable character counts as none, and the proposal made from
    // the name takes its place.
    const QString sanitized = sanitizedAbbrev(abbrev);
    return sanitized.isEmpty() ? suggestedAbbrevFromProduction(production) : sanitized;
}

QString Projects::titlePrefixForProductionAbbrevEpisodeUseAbbrev(const QString& production, const QString& abbrev,
                                                                 const QString& episode, bool useAbbrev)
{
    const QString root = filenameRootForProductionAbbrevUseAbbrev(production, abbrev, useAbbrev);
    // An abbreviation can come out empty, as for the name "!!!", and the full name is then the
    // prefix.
    if (root.isEmpty())
        return production;
    // The project's own episode comes first and the digits in the name are the fallback. "Harbor
    // 12" without an episode gives the root "Harbor" and the prefix "Harbor 12".
    QString number = trimmedOfBlanks(episode);
    if (number.isEmpty())
        number = trailingEpisodeDigitsFromProduction(production);
    // A root that already ends with the number does not get it twice: the abbreviation "HB7" with
    // episode "7" stays "HB7".
    if (!number.isEmpty() && !root.endsWith(number))
        return QStringLiteral("%1 %2").arg(root, number);
    return root;
}

QString Projects::titlePrefixForProjectIDUseAbbrev(qint64 projectID, bool useAbbrev)
{
    if (projectID < 1)
        return QString();
    auto project = VellActiveRecord::make<Projects>();
    project->openWithIntegerID(projectID);
    // When the record does not carry the requested id after opening, the project was not loaded,
    // and the prefix stays empty.
    if (project->pk() != projectID)
        return QString();
    return titlePrefixForProductionAbbrevEpisodeUseAbbrev(project->production(), project->projectAbbrev(),
                                                          project->episode(), useAbbrev);
}

QString Projects::titlePrefixForProjectNamedUseAbbrev(const QString& production, bool useAbbrev)
{
    if (production.isEmpty())
        return QString();
    const qint64 projectID = VellActiveRecord::make<Projects>()->idForProjectNamed(production);
    // An unknown name is its own prefix, whereas the form by id answers an empty text for an
    // unknown project.
    if (projectID < 1)
        return production;
    return titlePrefixForProjectIDUseAbbrev(projectID, useAbbrev);
}
