#pragma once

// The identifiers of the strips' items: the build setting
// touchBarIdentifierPrefix followed by a suffix (".main.date"), the same for
// every window. The spaces and the place for other items have identifiers
// of their own, without the prefix.

#include <QString>

namespace TouchBarIdentifiers {

QString prefix();
// The prefix followed by the suffix.
QString identifier(const QString& suffix);
// The suffix of one of our identifiers; empty for any other.
QString suffixOf(const QString& identifier);

inline const QString kFixedSpaceLarge = QStringLiteral("fixedSpaceLarge");
inline const QString kFlexibleSpace = QStringLiteral("flexibleSpace");
inline const QString kOtherItemsProxy = QStringLiteral("otherItemsProxy");

} // namespace TouchBarIdentifiers
