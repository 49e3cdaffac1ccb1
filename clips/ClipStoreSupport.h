#pragma once

// Small pieces the clip store's table classes share.

#include "VellActiveRecord.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ClipStoreSupport {

// One index per column, each named "<table>_<column>", in one batch.
void addIndexes(VellActiveRecord& record, const QString& table, const QStringList& columns);

// The integer values of a list of keys, as the list query layer delivers
// them or callers pass them.
QList<qint64> keysOf(const QVariantList& ids);

// The keys of a list that also lie in a second list, in the first list's
// order.
QVariantList keysInOrderOf(const QVariantList& ids, const QVariantList& allowed);

// The first value of the last fetch as a double; 0 when there is none.
double firstDoubleResult(VellActiveRecord& record);

} // namespace ClipStoreSupport
