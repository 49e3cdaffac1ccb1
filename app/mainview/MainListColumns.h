#pragma once

// The columns of the two lists, in position order: the header's title key,
// the sort key behind the header and the cell identifier of the column. A
// cell is chosen by its column's position.

#include <QList>
#include <QString>
#include <QStringList>

struct MainListColumn {
    QString headerKey;
    QString sortKey;
    QString cellIdentifier;
    bool monospacedDigits = false; // dates, timecodes, rates and counts
};

namespace MainListColumns {

enum LogColumn { LogHue, LogKind, LogLoggedContent, LogDates, LogStartingTC, LogEndingTC, LogFPS, LogMatch };
enum ClipColumn { ClipKind, ClipMediaFilename, ClipDate, ClipStartingTC, ClipEndingTC, ClipFPS, ClipMatch };

const QList<MainListColumn>& logColumns();
const QList<MainListColumn>& clipColumns();

QStringList headerKeys(const QList<MainListColumn>& columns);
QStringList sortKeys(const QList<MainListColumn>& columns);

// The header key as the header shows it: "ClipKind" reads as "Kind".
QString headerTitle(const QString& headerKey);

// The sort used before any is stored, and whether a stored key names a
// column of the list (anything else falls back to the first-use sort).
inline const QString kLogFirstUseSortKey = QStringLiteral("dateCreated");
inline const QString kClipFirstUseSortKey = QStringLiteral("matchDate");
QString usableSortKey(const QList<MainListColumn>& columns, const QString& storedKey, const QString& firstUseKey);

} // namespace MainListColumns
