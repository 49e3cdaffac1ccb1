#include "MainListRowReader.h"

#include "AppServices.h"
#include "Clips.h"
#include "History.h"
#include "VellDAO.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

using MainListCells::ClipCellValues;
using MainListCells::LogCellValues;

QString idListText(const QList<qint64>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

QVariantList rowsOf(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultRowsAsArrays);
    return record.myDao()->theResults();
}

bool readsAsOne(const QVariant& value)
{
    return value.toLongLong() == 1;
}

QHash<qint64, LogCellValues> readTakes(History& history, const QList<qint64>& ids)
{
    QHash<qint64, LogCellValues> values;
    if (ids.isEmpty())
        return values;
    const QString sql = QStringLiteral(
        "SELECT s.`pk`, s.`pictureFilename`, s.`dateCreated`, s.`dateOut`, s.`timecodeIn`, s.`timecodeOut`, "
        "s.`fps`, s.`dropFrame`, (SELECT COUNT(cm.`pk`) FROM `clip_log_matches` cm WHERE cm.`shot_id` = s.`pk`) "
        "FROM `shots` s WHERE s.`pk` IN (%1)").arg(idListText(ids));
    for (const QVariant& item : rowsOf(history, sql)) {
        const QVariantList row = item.toList();
        LogCellValues take;
        take.exists = true;
        take.isShot = true;
        take.hasTake = true;
        take.content = row.value(1).toString();
        take.dateCreated = row.value(2).toDouble();
        take.dateOut = row.value(3).toDouble();
        take.timecodeIn = row.value(4).toString();
        take.timecodeOut = row.value(5).toString();
        take.fps = row.value(6).toString();
        take.dropFrame = readsAsOne(row.value(7));
        take.matchCount = row.value(8).toLongLong();
        values.insert(row.value(0).toLongLong(), take);
    }
    return values;
}

QHash<qint64, LogCellValues> readNotes(History& history, const QList<qint64>& ids)
{
    QHash<qint64, LogCellValues> values;
    if (ids.isEmpty())
        return values;
    const QString sql = QStringLiteral(
        "SELECT n.`pk`, n.`kind`, n.`note`, n.`colorName`, n.`dateCreated`, n.`dateOut`, n.`timecode`, "
        "n.`timecodeOut`, s.`pk`, s.`fps`, s.`dropFrame`, "
        "(SELECT COUNT(cm.`pk`) FROM `clip_log_matches` cm WHERE cm.`note_id` = n.`pk`), "
        "(SELECT COUNT(cm.`pk`) FROM `clip_log_matches` cm WHERE cm.`shot_id` = s.`pk`) "
        "FROM `shotnotes` n LEFT JOIN `shots` s ON s.`pk` = n.`history_id` WHERE n.`pk` IN (%1)")
                            .arg(idListText(ids));
    for (const QVariant& item : rowsOf(history, sql)) {
        const QVariantList row = item.toList();
        LogCellValues note;
        note.exists = true;
        note.kind = row.value(1).toString();
        note.content = row.value(2).toString();
        note.colorName = row.value(3).toString();
        note.dateCreated = row.value(4).toDouble();
        note.dateOut = row.value(5).toDouble();
        note.timecodeIn = row.value(6).toString();
        note.timecodeOut = row.value(7).toString();
        note.hasTake = row.value(8).toLongLong() > 0;
        note.fps = note.hasTake ? row.value(9).toString() : QString();
        note.dropFrame = note.hasTake && readsAsOne(row.value(10));
        note.matchCount = row.value(11).toLongLong();
        note.takeMatchCount = note.hasTake ? row.value(12).toLongLong() : 0;
        values.insert(row.value(0).toLongLong(), note);
    }
    return values;
}

} // namespace

namespace MainListRowReader {

std::vector<LogCellValues> readLogRows(const std::vector<LogListRow>& rows, size_t first, size_t count)
{
    const size_t end = std::min(rows.size(), first + count);
    std::vector<LogCellValues> values(end > first ? end - first : 0);
    History* history = myApp()->myHistory();
    if (values.empty() || history == nullptr)
        return values;

    QList<qint64> takeIDs;
    QList<qint64> noteIDs;
    for (size_t i = first; i < end; ++i) {
        if (rows[i].pk < 1)
            continue;
        (rows[i].isShot() ? takeIDs : noteIDs).append(rows[i].pk);
    }
    const QHash<qint64, LogCellValues> takes = readTakes(*history, takeIDs);
    const QHash<qint64, LogCellValues> notes = readNotes(*history, noteIDs);
    for (size_t i = first; i < end; ++i) {
        const LogListRow& row = rows[i];
        LogCellValues& into = values[i - first];
        into = (row.isShot() ? takes : notes).value(row.pk);
        into.isShot = row.isShot();
    }
    return values;
}

std::vector<ClipCellValues> readClipRows(const std::vector<qint64>& clipIDs, size_t first, size_t count)
{
    const size_t end = std::min(clipIDs.size(), first + count);
    std::vector<ClipCellValues> values(end > first ? end - first : 0);
    Clips* clips = myApp()->myClips();
    if (values.empty() || clips == nullptr)
        return values;

    QList<qint64> ids;
    for (size_t i = first; i < end; ++i) {
        if (clipIDs[i] > 0)
            ids.append(clipIDs[i]);
    }
    QHash<qint64, ClipCellValues> byID;
    if (!ids.isEmpty()) {
        const QString sql = QStringLiteral(
            "SELECT c.`pk`, c.`multicamType`, c.`isAudioClip`, c.`mediaFilename`, c.`name`, c.`matchDate`, "
            "c.`startTC`, c.`endTC`, c.`fps`, c.`dropFrame`, "
            "(SELECT COUNT(m.`pk`) FROM `clip_log_matches` m WHERE m.`clip_id` = c.`pk`) "
            "FROM `clips` c WHERE c.`pk` IN (%1)").arg(idListText(ids));
        for (const QVariant& item : rowsOf(*clips, sql)) {
            const QVariantList row = item.toList();
            ClipCellValues clip;
            clip.exists = true;
            clip.multicamType = row.value(1).toLongLong();
            clip.isAudioClip = row.value(2).toLongLong() != 0;
            clip.mediaFilename = row.value(3).toString();
            clip.name = row.value(4).toString();
            clip.matchDate = row.value(5).toDouble();
            clip.startTC = row.value(6).toDouble();
            clip.endTC = row.value(7).toDouble();
            clip.fps = row.value(8).toDouble();
            clip.dropFrame = readsAsOne(row.value(9));
            clip.matchCount = row.value(10).toLongLong();
            byID.insert(row.value(0).toLongLong(), clip);
        }
    }
    for (size_t i = first; i < end; ++i)
        values[i - first] = byID.value(clipIDs[i]);
    return values;
}

} // namespace MainListRowReader
