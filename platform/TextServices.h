#pragma once

// Locale-aware comparison, transliteration and naming through ICU, shared
// by the sorting and text helpers. Every function takes an optional locale
// name; empty means the application's current locale (QLocale()).

#include <QString>

namespace TextServices {

// Localized comparison that ignores case: negative, 0 or positive.
int localizedCaseInsensitiveCompare(const QString& a, const QString& b, const QString& localeName = QString());

// Localized comparison as a file browser sorts: case-insensitive, with runs
// of digits compared by their value ("file2" before "file10").
int localizedStandardCompare(const QString& a, const QString& b, const QString& localeName = QString());

// Literal comparison except that runs of ASCII digits compare by value.
int numericCompare(const QString& a, const QString& b);

// The text in plain ASCII, losing what it must: letters without their
// accents, ligatures spelt out ("ß" -> "ss"), and "?" for each character
// that has no ASCII form.
QString asciiTransliteration(const QString& text);

// Removes accents and other diacritical marks, keeping the base letters.
QString foldingDiacritics(const QString& text, const QString& localeName = QString());

QString upperCase(const QString& text, const QString& localeName = QString());
QString lowerCase(const QString& text, const QString& localeName = QString());

// Display names in the locale's language ("German", "Switzerland"); the
// empty text when ICU knows no name (it would answer the code itself).
QString displayNameForLanguage(const QString& languageCode, const QString& localeName = QString());
QString displayNameForRegion(const QString& regionCode, const QString& localeName = QString());

// The system's locale, as opposed to the application's current one.
QString systemLocaleName();

} // namespace TextServices
