/*
 * Reads scene and setup numbers by input style, and turns typed scene lists into sorted, shortened
 * ones. Root and setup are two halves of one reading: both look for the style's separator first,
 * then fall back to letter or digit rules. List text is cleaned into comma pieces and ranges are
 * expanded without repeats; the writer sorts the scenes and folds neighbours back into ranges. CO
 * travels through a list as scene 0.
 */
#include "VellUtilsScenes.h"

#include "TextServices.h"
#include "VellUtilsText.h"

#include <algorithm>

namespace VellUtils {

namespace {

QString keepingOnly(const QString& text, QStringView allowed)
{
    QString out;
    for (const QChar c : text) {
        if (allowed.contains(c))
            out += c;
    }
    return out;
}

// Digits are joined across whatever stood between them: "12A3" gives "123".
QString digitsOf(const QString& text)
{
    return keepingOnly(text, u"0123456789");
}

// The separator of the styles that write scene, separator, setup number.
QChar separatorOfStyle(const QString& inputStyle)
{
    if (inputStyle == QLatin1String("123.123"))
        return QLatin1Char('.');
    if (inputStyle == QLatin1String("123-123"))
        return QLatin1Char('-');
    if (inputStyle == QLatin1String("123/123"))
        return QLatin1Char('/');
    return QChar();
}

// 1 for no letters, A = 2 ... Z = 27, AA = 28 ... ZZ; 1 for longer runs.
int setupForLetters(const QString& text)
{
    // Anything but A to Z falls away, so scene digits may be left in: "12ab" becomes AB, 26 * 0 +
    // 26 + 1 + 2 = 29.
    const QString letters = keepingOnly(text.toUpper(), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (letters.size() == 1)
        return letters.at(0).unicode() - 'A' + 2;
    if (letters.size() == 2)
        return 26 * (letters.at(0).unicode() - 'A') + 26 + (letters.at(1).unicode() - 'A') + 2;
    return 1;
}

// One pass can leave new matches behind, as ",,," turns into ",,". The replacement must not
// contain the searched text, or the loop would not end.
void replaceUntilGone(QString& text, const QString& from, const QString& to)
{
    while (text.contains(from))
        text.replace(from, to);
}

} // namespace

QString rootForSceneWithInputStyle(const QString& scene, const QString& inputStyle)
{
    const QChar separator = separatorOfStyle(inputStyle);
    if (!separator.isNull()) {
        const qsizetype at = scene.indexOf(separator);
        return digitsOf(at < 0 ? scene : scene.left(at));
    }
    // Tested before CO, so under this style "CO" has the root C.
    if (inputStyle == QLatin1String("SitCom2"))
        return scene.left(1);
    if (scene.startsWith(QLatin1String("CO")))
        return QStringLiteral("CO");
    if (inputStyle == QLatin1String("SitCom"))
        return keepingOnly(scene, u"ABCDEHJKLMPRTW");
    return digitsOf(scene);
}

int getSetupForSceneWithInputStyle(const QString& scene, const QString& inputStyle)
{
    const QChar separator = separatorOfStyle(inputStyle);
    if (!separator.isNull()) {
        const qsizetype at = scene.indexOf(separator);
        if (at < 0)
            return 1;
        // "12/3" gives 3 + 1 = 4; a separator with no digits after it gives 0 + 1 = 1.
        return intValue(digitsOf(scene.mid(at + 1))) + 1;
    }
    if (inputStyle.startsWith(QLatin1String("123abc")) || inputStyle.startsWith(QLatin1String("123ABC"))) {
        // Prefixes the slate writes before the scene number (CO, FT, B, ...).
        QString letters = scene;
        // Two-letter prefixes are tried first: with only the F of "FT12" removed, T would count as
        // setup 21. In "B12C" the B goes and C gives 4.
        static const char* const kTwoLetterPrefixes[] = {"CO", "FT", "RT", "WT"};
        static const QStringView kOneLetterPrefixes = u"BGFMNRSVX";
        if (std::any_of(std::begin(kTwoLetterPrefixes), std::end(kTwoLetterPrefixes),
                        [&](const char* prefix) { return scene.startsWith(QLatin1String(prefix)); }))
            letters = scene.mid(2);
        else if (!scene.isEmpty() && kOneLetterPrefixes.contains(scene.at(0)))
            letters = scene.mid(1);
        return setupForLetters(letters);
    }
    // The first character is the scene, the rest the setup: "AB" is setup 3.
    if (inputStyle == QLatin1String("SitCom2"))
        return setupForLetters(scene.size() < 2 ? QString() : scene.mid(1));
    return 1;
}

QStringList arrayForForScenesListText(const QString& listText)
{
    QString text = listText;
    // "CO" lists as scene 0, so it can stand in ranges and sort first.
    replaceUntilGone(text, QStringLiteral("-CO"), QStringLiteral("-0"));
    replaceUntilGone(text, QStringLiteral("CO-"), QStringLiteral("0-"));
    // Must follow the two range forms above, which keep their dash: "CO-3" is "0-3" by now. The
    // commas part a bare CO from its neighbours, so "5CO" reads as 5 and 0.
    replaceUntilGone(text, QStringLiteral("CO"), QStringLiteral(",0,"));
    replaceUntilGone(text, QStringLiteral(",,"), QStringLiteral(","));
    // A doubled dash separates instead of spanning: "1--5" lists 1 and 5 only.
    replaceUntilGone(text, QStringLiteral("--"), QStringLiteral(","));
    replaceUntilGone(text, QStringLiteral("-,"), QStringLiteral(","));
    replaceUntilGone(text, QStringLiteral(",-"), QStringLiteral(","));
    replaceUntilGone(text, QStringLiteral(",,"), QStringLiteral(","));
    while (text.startsWith(QLatin1Char(',')) || text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char('-')))
        text.chop(1);

    QStringList scenes;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        if (piece.isEmpty())
            continue;
        if (!piece.contains(QLatin1Char('-'))) {
            addUniqueStrToArray(piece, scenes);
            continue;
        }
        // Only the outer numbers count: "1-3-5" spans 1 to 5.
        const qsizetype first = piece.indexOf(QLatin1Char('-'));
        const qsizetype last = piece.lastIndexOf(QLatin1Char('-'));
        if (first == 0 || last == piece.size() - 1)
            continue;
        const qint64 from = integerValue(piece.left(first));
        const qint64 to = integerValue(piece.mid(last + 1));
        // The ends may come in either order. Both are cut clear of the dashes and so cannot be
        // negative, which keeps their difference within range.
        const qint64 low = std::min(from, to);
        const qint64 high = std::max(from, to);
        // A range this wide is a typing slip: keep its ends only.
        if (high - low < 1001) {
            // "1-1001" is listed in full, "1-1002" as its two ends.
            for (qint64 n = low; n <= high; ++n)
                addUniqueStrToArray(QString::number(n), scenes);
        } else {
            addUniqueStrToArray(QString::number(low), scenes);
            addUniqueStrToArray(QString::number(high), scenes);
        }
    }
    return scenes;
}

QString stringForScenesInArray(const QStringList& scenes)
{
    if (scenes.isEmpty())
        return QString();
    // A lone scene is returned as it stands; from two on, each is written as its leading number.
    if (scenes.size() == 1)
        return scenes.first();
    QStringList sorted = scenes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return TextServices::localizedStandardCompare(a, b) < 0;
    });
    const qint64 firstNumber = integerValue(sorted.first());
    QString text = firstNumber == 0 ? QStringLiteral("CO") : QString::number(firstNumber);
    bool inRun = false;
    // A run is written only when it ends; until then text holds its first number. For 1, 2, 3, 5
    // the text stays "1" through 2 and 3, then 5 adds "-3,5".
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const qint64 previous = integerValue(sorted.at(i - 1));
        const qint64 current = integerValue(sorted.at(i));
        if (current == previous + 1) {
            inRun = true;
            if (i == sorted.size() - 1 && !text.endsWith(QLatin1Char(',') + QString::number(current)))
                text += QLatin1Char('-') + QString::number(current);
            continue;
        }
        if (inRun) {
            if (text.endsWith(QLatin1Char(',') + QString::number(previous)))
                text += QLatin1Char(',') + QString::number(current);
            else
                text += QLatin1Char('-') + QString::number(previous) + QLatin1Char(',') + QString::number(current);
            inRun = false;
        } else {
            text += QLatin1Char(',') + QString::number(current);
        }
    }
    return text;
}

QString stringForScenesListText(const QString& listText)
{
    // "7,1-3,CO" becomes 7, 1, 2, 3, 0, is sorted, and returns as "CO-3,7".
    return stringForScenesInArray(arrayForForScenesListText(listText));
}

QStringList arrayForForSitCom2ScenesListText(const QString& text)
{
    // I, O and S are not scene letters of this style.
    const QString letters = keepingOnly(text, u"ABCDEFGHJKLMNPQRTUVWXYZ");
    // Repeats still count here, so "AA" passes and gives A alone, while "A" gives an empty list.
    if (letters.size() < 2)
        return QStringList();
    QStringList scenes;
    for (const QChar letter : letters)
        addUniqueStrToArray(QString(letter), scenes);
    std::stable_sort(scenes.begin(), scenes.end(), [](const QString& a, const QString& b) {
        return TextServices::localizedStandardCompare(a, b) < 0;
    });
    return scenes;
}

QString stringForSitCom2ScenesListText(const QString& text)
{
    return arrayForForSitCom2ScenesListText(text).join(QString());
}

// Compares whole texts exactly, so "1" and "01" both stay; the order of first appearance is kept.
void addUniqueStrToArray(const QString& text, QStringList& list)
{
    if (!list.contains(text))
        list << text;
}

} // namespace VellUtils
