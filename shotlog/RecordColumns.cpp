/*
 * Decides whether a stored row is wide enough to be read by position; a row that is too narrow is
 * logged, an empty one is refused silently.
 */
#include "RecordColumns.h"

#include "Log.h"

namespace RecordColumns {

bool isLoadable(const QVariantList& stored, int oldestColumnCount, const QString& tableName)
{
    if (stored.isEmpty())
        return false;
    if (stored.size() >= oldestColumnCount)
        return true;
    VELL_LOG(QStringLiteral("row of `%1` has %2 columns, fewer than %3; left unloaded")
                 .arg(tableName)
                 .arg(stored.size())
                 .arg(oldestColumnCount));
    return false;
}

} // namespace RecordColumns
