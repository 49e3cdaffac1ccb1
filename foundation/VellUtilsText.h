#pragma once

// General text, number, unit, sorting and JSON helpers. Stateless; the
// sorting functions change only the list they are given.
//
// "Empty" means no characters: a null QString behaves as an empty one
// wherever a length is tested.

#include "CharacterSet.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace VellUtils {

// The number at the start of a text, read as stored texts are read: leading
// white space skipped, then a sign and digits (and for doubleValue a point
// and an exponent); 0 when there is none. Never depends on the C locale.
double doubleValue(const QString& text);
qint64 integerValue(const QString& text);
int intValue(const QString& text);
// The shortest text that reads back as the same double, spelled exactly as
// QString::number(value, 'g', QLocale::FloatingPointShortest) spells it;
// also as its (ASCII) bytes, for binding without a QString.
QString shortestNumberText(double value);
QByteArray shortestNumberBytes(double value);
// The same bytes added at the end of a buffer.
void appendShortestNumberBytes(QByteArray& bytes, double value);

// Texts.
// Whether every character of the text is ASCII and none is NUL, four
// units at a time, as stored texts run long.
bool isPlainAsciiText(const QString& text);
bool stringHasSubstring(const QString& text, const QString& part);
bool stringContainsString(const QString& text, const QString& part);
QString lowercaseCapitalizedString(const QString& text);
// toStr + separator + string when both are non-empty, else the non-empty one.
QString stringByAppendingStringToStrWithSeparator(const QString& string, const QString& toStr, const QString& separator);
QString stringByReplacingNonBreakingSpacesInString(const QString& text);
QString prefixStringWithLeadingZeroesToLength(const QString& text, int length);
QString prefixStringWithLeadingCharStrToLength(const QString& text, const QString& padText, int length);
QString stringByTrimmingLeadingCharStrFromString(const QString& padText, const QString& text);
QString stringByStrippingTrailingZeroesFromString(const QString& text);
QString stringByStrippingCharactersInSetFromString(const CharacterSet& set, const QString& text);
QString stringByStrippingCharactersInArrayFromString(const QStringList& parts, const QString& text);
QString stringByStrippingAccentsAndDiacriticsFromString(const QString& text);
QString nameForLanguageCode(const QString& code);
QString letterspacedString(const QString& text);
QString stringWithNatoPhoneticReplacementsForString(bool nato, const QString& text);
QString stringByReplacingOccurrencesOfStringInStringUsingPhoneticBaseString(const QString& letter, const QString& text,
                                                                            const QString& baseKey);
QString stringWithPhoneticReplacementsForResolutonString(const QString& text);
QString base64StringForString(const QString& text);
int countSubstringsInString(const QString& part, const QString& text);
QString stringFromHexString(const QString& text);
QString stringForStringWithMaxLen(const QString& text, int maxLength);

// Numbers and units.
inline constexpr double kFeetPerMeter = 3.2808399;
double feetFromMeters(double meters);
double metersFromFeet(double feet);
QString footInchStringForFloatWithInchDecCount(double feet, int inchDecimals);
QString footInchStringWithInchDecCountFromMeterString(int inchDecimals, const QString& meterText);
QString meterStringWithDecCountFromFootInchString(int decimals, const QString& footInchText);
double floatForEightsStr(const QString& text);
QString stringForEightsFloat(double value);
double eightsFloatForFloat(double value);
QString stringForDoublePrecision(double value, int precision);
qint64 roundIntegerToNearestMultiple(qint64 value, qint64 multiple);
QString binaryStringWithInteger(qint64 value);

// Collections.
// Numbers (when the first element is one) by value, else texts by the
// localized case-insensitive comparison.
void sortMutableArray(QVariantList& list);
void sortMutableArray(QStringList& list);
void sortMutableArrayOfNumbers(QVariantList& list);
void numericallySortMutableArrayOfStrings(QStringList& list);
void sortDictArrayByKeyAscending(QVariantList& dictionaries, const QString& key, bool ascending);
QVariantList intersectArrayWithArray(const QVariantList& first, const QVariantList& second);
// -1 when absent.
qsizetype indexOfNumberInArrayOfNumbers(qint64 number, const QVariantList& numbers);

// JSON objects, compact UTF-8. The empty text for an empty dictionary;
// an empty dictionary for a text that is empty, not JSON or not an object.
QString jsonStringForDict(const QVariantMap& dictionary);
// The text jsonStringForDict gives for a dictionary of these texts, made
// from name and text pairs sorted by name, no name twice, without the
// dictionary; nothing when the text needs the JSON document's own writer
// (a name beyond ASCII, a text holding a surrogate).
std::optional<QString> plainJsonStringForTexts(const QList<QPair<QString, QString>>& sortedPairs);
QVariantMap dictFromJsonString(const QString& text);

// An error's details, as the log shows them.
struct ErrorInfo {
    QVariantMap userInfo;
    QList<QVariantMap> detailedErrors;
};
void logError(const ErrorInfo& error);

} // namespace VellUtils
