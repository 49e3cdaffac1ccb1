// The upgrade of the note table of a database file: the columns later
// layouts added, kinds, colours and end timecodes of old notes, note and
// take identities, and empty notes.
//
// A note whose take is not in the file keeps its `history_id` and is marked
// "orphan" in `shot_uuid`, so the test does not keep asking for the take's
// identity; the re-attachment of the note maintenance moves only notes
// without a take.

#include "ShotNotes.h"

#include "Log.h"
#include "VellDAO.h"

#include <QElapsedTimer>

namespace {

// The colour of a note without one: the yellow of the report palette.
const char* const kDefaultNoteColor = "FFF798";

const char* const kNotesWithoutShotUUID =
    "`history_id` <> '0' AND (`shot_uuid` = '' OR `shot_uuid` IS NULL)";

} // namespace

QList<QStringList> ShotNotes::laterColumnPairs()
{
    return {{QStringLiteral("kind"), QStringLiteral("varchar(5)")},
            {QStringLiteral("filename"), QStringLiteral("varchar(255)")},
            {QStringLiteral("markerNumber"), QStringLiteral("integer")},
            {QStringLiteral("unit"), QStringLiteral("varchar(17)")},
            {QStringLiteral("dept"), QStringLiteral("varchar(31)")},
            {QStringLiteral("colorName"), QStringLiteral("varchar(7)")},
            {QStringLiteral("note_uuid"), QStringLiteral("varchar(37)")},
            {QStringLiteral("timecodeOut"), QStringLiteral("varchar(11)")},
            {QStringLiteral("dateOut"), QStringLiteral("double")},
            {QStringLiteral("duration"), QStringLiteral("double")},
            {QStringLiteral("shot_uuid"), QStringLiteral("varchar(17)")},
            {QStringLiteral("multicamLetter"), QStringLiteral("varchar(1)")},
            {QStringLiteral("autoStop"), QStringLiteral("double")},
            {QStringLiteral("gmtInfo"), QStringLiteral("varchar(11)")}};
}

bool ShotNotes::needsDataUpgrade()
{
    const bool logging = isBetaBuild();
    const auto because = [logging](int line, const QString& reason) {
        if (logging)
            VellLog::write("needsDataUpgrade", line, reason);
        return true;
    };
    if (VellActiveRecord::needsDataUpgrade())
        return because(__LINE__, QStringLiteral("upgrade because our super said so"));

    // Every missing column is named before the answer is given.
    const QStringList columns = fieldNamesArray();
    bool missing = false;
    for (const char* column : {"shot_uuid", "multicamLetter", "autoStop", "gmtInfo"}) {
        if (!columns.contains(QLatin1String(column))) {
            because(__LINE__, QStringLiteral("upgrade because %1 field is missing").arg(QLatin1String(column)));
            missing = true;
        }
    }
    if (missing)
        return true;

    const auto finds = [this](const QString& condition) {
        doQueryAndFetchResultsAs(
            QStringLiteral("SELECT `pk` FROM `%1` WHERE %2 LIMIT 1").arg(myTableName(), condition),
            ResultSingleColumnValues);
        return !myDao()->theResults().isEmpty();
    };
    if (finds(QStringLiteral("(`note_uuid` = '' OR `note_uuid` IS NULL)")))
        return because(__LINE__, QStringLiteral("upgrade to populate note_uuid"));
    if (finds(QLatin1String(kNotesWithoutShotUUID)))
        return because(__LINE__, QStringLiteral("upgrade to populate shot_uuid"));
    if (finds(QStringLiteral("`timecodeOut` LIKE '(null)%'")))
        return because(__LINE__, QStringLiteral("upgrade to fix (null) timecodeOut data"));
    // One or two takes with empty notes are not worth a pass of their own.
    const qint64 takesWithEmptyNotes = shotIDsForEmptyNotes().size();
    if (takesWithEmptyNotes > 2)
        return because(__LINE__, QStringLiteral("need to delete '%1' empty notes").arg(takesWithEmptyNotes));
    return false;
}

void ShotNotes::upgradeAllData()
{
    const QString table = myTableName();
    addFields(laterColumnPairs());

    beginTransaction();
    for (const char* column : {"filename", "timecodeOut", "kind", "dateCreated", "markerNumber", "multicamLetter",
                               "autoStop"})
        addIndexToTableForFieldNamed(table, QLatin1String(column));
    endTransaction();

    doQuery(QStringLiteral("UPDATE `%1` SET `kind` = 'text' WHERE `kind` = ''").arg(table));
    doQuery(QStringLiteral("UPDATE `%1` SET `gmtInfo` = '' WHERE `gmtInfo` IS NULL").arg(table));
    doQuery(QStringLiteral("UPDATE `%1` SET `colorName` = '%2' WHERE `colorName` = '' OR `colorName` IS NULL")
                .arg(table, QLatin1String(kDefaultNoteColor)));
    doQuery(QStringLiteral("UPDATE `%1` SET `timecodeOut` = '' WHERE `timecodeOut` LIKE '(null)%'").arg(table));
    populateUUIDfieldNamedInTableNamed(QStringLiteral("note_uuid"), table);

    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE %2 LIMIT 1").arg(table, QLatin1String(kNotesWithoutShotUUID)),
        ResultSingleColumnValues);
    if (!myDao()->theResults().isEmpty()) {
        QElapsedTimer started;
        started.start();
        doQuery(QStringLiteral("UPDATE `shotnotes` SET `shot_uuid` = (SELECT `shot_uuid` FROM `shots` s WHERE "
                               "s.pk=`shotnotes`.`history_id`)"));
        doQuery(QStringLiteral("UPDATE `%1` SET `shot_uuid` = 'orphan' WHERE %2")
                    .arg(table, QLatin1String(kNotesWithoutShotUUID)));
        if (isBetaBuild())
            VELL_LOG(QStringLiteral("Elapsed time: %1 seconds (populate shotnotes.shot_uuid")
                         .arg(double(started.nsecsElapsed()) / 1e9, 0, 'f', 6));
    }
    deleteEmptyNotes();
}
