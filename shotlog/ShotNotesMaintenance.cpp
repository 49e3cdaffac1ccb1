// Keeping the notes consistent with their takes: ids by take, deletes,
// empty notes, re-attachment, the take's note count and marker numbers.

#include "ShotNotes.h"

#include "VellDAO.h"

namespace {

QString idText(qint64 id)
{
    return QString::number(id);
}

} // namespace

// Runs a one-column query and turns its rows into ids. A NULL or non-numeric value becomes 0, and
// a query without rows gives an empty list.
QList<qint64> ShotNotes::idsForQuery(const QString& sql)
{
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    // The ids go into a list of their own, so callers can loop over it and run further statements
    // through the same DAO.
    QList<qint64> ids;
    const QVariantList& results = myDao()->theResults();
    ids.reserve(results.size());
    for (const QVariant& value : results)
        ids << value.toLongLong();
    return ids;
}

// ---------------------------------------------------------------------------
// Ids and lookups

QList<qint64> ShotNotes::noteIDsForShotID(qint64 shotID)
{
    return noteIDsForShotIDKind(shotID, QString());
}

QList<qint64> ShotNotes::noteIDsForShotIDKind(qint64 shotID, const QString& kind)
{
    // An empty kind adds no condition, which is how noteIDsForShotID gets the notes of every kind;
    // 'voice' would add " AND `kind` = 'voice'".
    const QString kindCondition =
        kind.isEmpty() ? QString() : QStringLiteral(" AND `kind` = '%1'").arg(escape_str(kind));
    return idsForQuery(QStringLiteral("SELECT `pk` FROM `%1` WHERE `history_id` = '%2'%3 ORDER BY `dateCreated` ASC")
                           .arg(myTableName(), idText(shotID), kindCondition));
}

// The pattern takes in a plain 'camera' kind as well as lettered ones such as 'camera_A'. Ordering
// by kind puts the plain one first, then the letters in turn.
QList<qint64> ShotNotes::cameraNoteIDsForShotID(qint64 shotID)
{
    return idsForQuery(QStringLiteral("SELECT `pk` FROM `%1` WHERE `kind` LIKE 'camera%' AND `history_id` = '%2' "
                                      "ORDER BY `kind` ASC")
                           .arg(myTableName(), idText(shotID)));
}

qint64 ShotNotes::idForCameraLetterShotID(const QString& letter, qint64 shotID)
{
    // Letter "B" looks for kind 'camera_B'. The test on `note` passes over both empty and NULL
    // texts, since NULL != '' is not true in SQL.
    const QList<qint64> ids = idsForQuery(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `kind` = '%2' AND `history_id` = '%3' AND `note` != '' LIMIT 1")
            .arg(myTableName(), escape_str(QStringLiteral("camera_") + letter), idText(shotID)));
    // 0 stands for "no such note".
    return ids.value(0, 0);
}

qint64 ShotNotes::idForNoteWithShotID(const QString& text, qint64 shotID)
{
    // Both values go in through one arg() call, so a "%2" inside the note's text stays as text and
    // is not replaced by the take's id.
    const QList<qint64> ids = idsForQuery(
        QStringLiteral("SELECT `pk` FROM `shotnotes` WHERE `note` = '%1' AND `history_id` = '%2' LIMIT 1")
            .arg(escape_str(text), idText(shotID)));
    return ids.value(0, 0);
}

// Shared by the look-up of affected takes and by the delete, so both pick the same rows. A note
// counts as empty only if text and file name are both missing; 'marker' notes are kept even then.
// A NULL kind fails the NOT IN test, so such a row is not matched.
QString ShotNotes::emptyNotesWhereClause()
{
    return QStringLiteral("WHERE (`note` = '' OR `note` IS NULL) AND (`filename` = '' OR `filename` IS NULL) "
                          "AND `kind` NOT IN ('marker')");
}

QList<qint64> ShotNotes::shotIDsForEmptyNotes()
{
    return idsForQuery(QStringLiteral("SELECT `history_id` FROM `%1` %2 GROUP BY `history_id` ORDER BY `history_id`")
                           .arg(myTableName(), emptyNotesWhereClause()));
}

// ---------------------------------------------------------------------------
// Deletes

void ShotNotes::deleteAll()
{
    deleteDocumentsFilesForShot(0);
    VellActiveRecord::deleteAll();
    doQuery(QStringLiteral("UPDATE `shots` SET `notesCount` = '0'"));
}

void ShotNotes::deleteRecord()
{
    // Read before the delete, so the recount does not depend on what the base class leaves in
    // m_row.
    const qint64 shotID = m_row.history_id;
    deleteDocumentsFileNamed(m_row.filename);
    VellActiveRecord::deleteRecord();
    updateNoteCountForShotID(shotID);
}

void ShotNotes::deleteNotesForShot(qint64 shotID)
{
    deleteDocumentsFilesForShot(shotID);
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `history_id` = '%2' ").arg(myTableName(), idText(shotID)));
    updateNoteCountForShotID(shotID);
}

void ShotNotes::deleteDocumentsFilesForShot(qint64 shotID)
{
    Q_UNUSED(shotID);
}

void ShotNotes::deleteDocumentsFileNamed(const QString& fileName)
{
    Q_UNUSED(fileName);
}

void ShotNotes::deleteEmptyNotes()
{
    // The takes must be collected first: once the rows are gone, nothing tells which takes need a
    // recount.
    const QList<qint64> shotIDs = shotIDsForEmptyNotes();
    if (shotIDs.isEmpty())
        return;
    doQuery(QStringLiteral("DELETE FROM `%1` %2").arg(myTableName(), emptyNotesWhereClause()));
    for (qint64 shotID : shotIDs)
        updateNoteCountForShotID(shotID);
}

// ---------------------------------------------------------------------------
// Re-attachment

void ShotNotes::refreshShotUUIDForShotID(qint64 shotID)
{
    // The subquery runs against the take that `history_id` now names, so this belongs after a
    // move. If that take has no row, the notes' `shot_uuid` becomes NULL.
    doQuery(QStringLiteral("UPDATE `shotnotes` SET `shot_uuid` = (SELECT `shot_uuid` FROM `shots` s WHERE "
                           "s.pk=`shotnotes`.`history_id`) WHERE `history_id` = '%1'")
                .arg(idText(shotID)));
}

QList<qint64> ShotNotes::moveNotesAndRecount(const QString& selectSql, const QString& updateSql, qint64 shotID)
{
    // The ids are read before the update, because the update changes the very columns the select
    // tests. Both statements must therefore carry the same condition.
    const QList<qint64> moved = idsForQuery(selectSql);
    if (moved.isEmpty())
        return moved;
    doQuery(updateSql);
    refreshShotUUIDForShotID(shotID);
    updateNoteCountForShotID(shotID);
    return moved;
}

QList<qint64> ShotNotes::addOrphanedNotesForShot(qint64 shotID)
{
    if (shotID <= 0)
        return {};
    // A `history_id` of 0 marks a note that belongs to no take; the guard above keeps 0 from being
    // the target.
    return moveNotesAndRecount(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `history_id` = '0'").arg(myTableName()),
        QStringLiteral("UPDATE `%1` SET `history_id` = '%2' WHERE `history_id` = '0'").arg(myTableName(), idText(shotID)),
        shotID);
}

QList<qint64> ShotNotes::addOrphanedNotesForShotMasterShotIDCameraLetter(qint64 shotID, qint64 masterShotID,
                                                                         const QString& cameraLetter)
{
    // An empty letter is refused because it would match the master take's notes that carry no
    // letter and move them away.
    if (shotID <= 0 || masterShotID <= 0 || cameraLetter.isEmpty())
        return {};
    const QString letter = escape_str(cameraLetter);
    // With shotID 12, masterShotID 7 and letter "B", take 7's notes marked "B" go to take 12 and
    // lose their letter.
    return moveNotesAndRecount(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `history_id` = '%2' AND `multicamLetter` = '%3'")
            .arg(myTableName(), idText(masterShotID), letter),
        QStringLiteral("UPDATE `%1` SET `history_id` = '%2', `multicamLetter` = '' WHERE `history_id` = '%3' AND "
                       "`multicamLetter` = '%4'")
            .arg(myTableName(), idText(shotID), idText(masterShotID), letter),
        shotID);
}

// ---------------------------------------------------------------------------
// Counts and marker numbers
//
// Rows already right are not written. The tests use IS NOT rather than !=
// so that a NULL count or marker number (older data) is written too.

void ShotNotes::updateNoteCountForShotID(qint64 shotID)
{
    if (shotID <= 0)
        return;
    const qint64 count = countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `%1` WHERE `history_id` = '%2'")
                                           .arg(myTableName(), idText(shotID)));
    doQuery(QStringLiteral("UPDATE `shots` SET `notesCount` = '%1' WHERE `pk` = '%2' AND `notesCount` IS NOT '%1'")
                .arg(idText(count), idText(shotID)));
    // Adding or removing notes shifts positions, so each recount also renumbers the take's
    // markers.
    resetMarkerNumbersForShotID(shotID);
}

void ShotNotes::resetMarkerNumbersForShotID(qint64 shotID)
{
    if (shotID == 0)
        return;
    const QList<qint64> noteIDs =
        idsForQuery(QStringLiteral("SELECT `pk` FROM `%1` WHERE `history_id` = '%2' ORDER BY `dateCreated` ASC")
                        .arg(myTableName(), idText(shotID)));
    // Numbers run from 1 without gaps, in order of creation. If notes 1 to 4 lose the second, the
    // rest hold 1, 3, 4: the first is left unwritten and the others become 2 and 3.
    for (qsizetype i = 0; i < noteIDs.size(); ++i) {
        doQuery(QStringLiteral("UPDATE `%1` SET `markerNumber` = '%2' WHERE `pk` = '%3' AND `markerNumber` IS NOT '%2'")
                    .arg(myTableName(), idText(i + 1), idText(noteIDs.at(i))));
    }
}

void ShotNotes::refreshMarkerNumbers()
{
    // One row is enough to decide: a single missing number starts the renumbering of all takes,
    // and otherwise the table is left untouched.
    const QList<qint64> missing = idsForQuery(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `markerNumber` IS NULL LIMIT 1").arg(myTableName()));
    if (missing.isEmpty())
        return;
    const QList<qint64> shotIDs =
        idsForQuery(QStringLiteral("SELECT DISTINCT `history_id` FROM `%1`").arg(myTableName()));
    for (qint64 shotID : shotIDs)
        resetMarkerNumbersForShotID(shotID);
}

qint64 ShotNotes::nextMarkerNumberForShotID(qint64 shotID)
{
    const QList<qint64> highest =
        idsForQuery(QStringLiteral("SELECT `markerNumber` FROM `%1` WHERE `history_id` = '%2' ORDER BY `markerNumber` "
                                   "DESC LIMIT 1")
                        .arg(myTableName(), idText(shotID)));
    // SQLite sorts NULL last in descending order, so a NULL comes back only if no note of the take
    // is numbered. That and a take without notes both give 0 + 1 = 1; a highest number of 4 gives
    // 5.
    return highest.value(0, 0) + 1;
}
