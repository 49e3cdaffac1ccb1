#pragma once

// Small pieces the clip store's table classes share.

#include "VellActiveRecord.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ClipStoreSupport {

// One index per column, each named "<table>_<column>", in one batch.
void addIndexes(VellActiveRecord& record, const QString& table, const QStringList& columns);

// A table's own indexes (not those SQLite keeps for its constraints) set
// aside for a bulk write: their CREATE statements as stored, and the
// indexes dropped. Making an index once from the finished rows is faster
// than keeping several up to date row by row. Both run inside the caller's
// transaction, so a write that fails rolls the drop back with it.
QStringList dropIndexesOfTable(VellActiveRecord& record, const QString& table);
// The same, keeping the indexes of these names.
QStringList dropIndexesOfTableExcept(VellActiveRecord& record, const QString& table, const QStringList& keptNames);
// Makes the set-aside indexes again from their statements; answers whether
// all of them were made.
bool remakeIndexes(VellActiveRecord& record, const QStringList& createStatements);

// The integer values of a list of keys, as the list query layer delivers
// them or callers pass them.
QList<qint64> keysOf(const QVariantList& ids);

// The keys of a list that also lie in a second list, in the first list's
// order.
QVariantList keysInOrderOf(const QVariantList& ids, const QVariantList& allowed);

// The first value of the last fetch as a double; 0 when there is none.
double firstDoubleResult(VellActiveRecord& record);

} // namespace ClipStoreSupport
