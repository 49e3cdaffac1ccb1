#pragma once

// User-visible texts by key. The tables are the "*.strings" files of the
// resources' "en.lproj" folder (and of the preferred language's folder,
// whose entries win), in the format "key" = "text"; with comments allowed.
// A key that no table holds answers itself.

#include <QHash>
#include <QString>

namespace LocalizedStrings {

QString text(const QString& key);

// Reads one table's text; exposed for tests.
QHash<QString, QString> parseTable(const QString& content);

// Forgets the loaded tables (tests that change VIVIDODI_RESOURCES).
void reload();

} // namespace LocalizedStrings

// The localized text of key, as the user sees it.
inline QString NSLocalizedString(const QString& key)
{
    return LocalizedStrings::text(key);
}
