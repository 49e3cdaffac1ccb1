#include "MainListColumns.h"

#include "LocalizedStrings.h"

namespace MainListColumns {

const QList<MainListColumn>& logColumns()
{
    static const QList<MainListColumn> columns = {
        {QStringLiteral("Hue"), QStringLiteral("colorName"), QStringLiteral("LogColorCell"), false},
        {QStringLiteral("Kind"), QStringLiteral("kind"), QStringLiteral("LogKindCell"), false},
        {QStringLiteral("LoggedContent"), QStringLiteral("note"), QStringLiteral("LogNoteCell"), false},
        {QStringLiteral("Dates"), QStringLiteral("dateCreated"), QStringLiteral("LogDateCell"), true},
        {QStringLiteral("StartingTC"), QStringLiteral("timecode"), QStringLiteral("LogStartCell"), true},
        {QStringLiteral("EndingTC"), QStringLiteral("timecodeOut"), QStringLiteral("LogEndCell"), true},
        {QStringLiteral("FPS"), QStringLiteral("fps"), QStringLiteral("LogFpsCell"), true},
        {QStringLiteral("Match"), QStringLiteral("matchCount"), QStringLiteral("LogMatchCountCell"), true},
    };
    return columns;
}

const QList<MainListColumn>& clipColumns()
{
    static const QList<MainListColumn> columns = {
        {QStringLiteral("ClipKind"), QStringLiteral("multicamType"), QStringLiteral("ClipKindCell"), false},
        {QStringLiteral("MediaFilename"), QStringLiteral("mediaFilename"), QStringLiteral("ClipFilenameCell"), false},
        {QStringLiteral("Date"), QStringLiteral("matchDate"), QStringLiteral("ClipDateCell"), true},
        {QStringLiteral("StartingTC"), QStringLiteral("startTC"), QStringLiteral("ClipStartCell"), true},
        {QStringLiteral("EndingTC"), QStringLiteral("endTC"), QStringLiteral("ClipEndCell"), true},
        {QStringLiteral("FPS"), QStringLiteral("fps"), QStringLiteral("ClipFpsCell"), true},
        {QStringLiteral("Match"), QStringLiteral("matchCount"), QStringLiteral("ClipMatchCountCell"), true},
    };
    return columns;
}

QStringList headerKeys(const QList<MainListColumn>& columns)
{
    QStringList keys;
    for (const MainListColumn& column : columns)
        keys << column.headerKey;
    return keys;
}

QStringList sortKeys(const QList<MainListColumn>& columns)
{
    QStringList keys;
    for (const MainListColumn& column : columns)
        keys << column.sortKey;
    return keys;
}

QString headerTitle(const QString& headerKey)
{
    return NSLocalizedString(headerKey == QLatin1String("ClipKind") ? QStringLiteral("Kind") : headerKey);
}

QString usableSortKey(const QList<MainListColumn>& columns, const QString& storedKey, const QString& firstUseKey)
{
    return sortKeys(columns).contains(storedKey) ? storedKey : firstUseKey;
}

} // namespace MainListColumns
