#pragma once

// What the snippet classes (Snippets, SnippetGroups, SnippetsLegacy) share:
// the check of order texts, the group look-ups that several of them answer,
// and the deletes of the link table `tolvane_links`, which another program
// writes and which a database may lack.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class VellActiveRecord;

namespace SnippetTables {

inline constexpr const char* kGroupsTable = "snip_categories";
inline constexpr const char* kLinksTable = "tolvane_links";

// Whether an order text names only the given columns: terms joined by ",",
// each a column (bare, in backticks, or inside upper() or lower()) with an
// optional collation and "ASC" or "DESC". Logs the text it refuses.
bool isKnownOrderText(const QString& order, const QStringList& columns);

// Deletes the link rows that the condition selects; nothing without a link table.
void deleteLinksWhere(VellActiveRecord& record, const QString& condition);
// Empties the link table and compacts the file.
void deleteAllLinks(VellActiveRecord& record);

// The groups on the record's connection as (pk, name), in key order.
QList<std::pair<qint64, QString>> groups(VellActiveRecord& record);
// The condition of a visible group (hidden not 1); every group of a table
// from before the hidden flag.
QString visibleCondition(VellActiveRecord& record);
// Names of the visible groups in list order.
QStringList visibleGroupNames(VellActiveRecord& record);

} // namespace SnippetTables
