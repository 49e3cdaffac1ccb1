// The upgrade of the take table of a database file: later columns, blank
// and missing projects, placeholder file names, timecodes without colons,
// start moments counted from 2001, repeated identities and missing links.
//
// The test and the repairs agree, so one run is enough: every condition the
// test looks for is one that the repairs remove. In particular a start
// moment is moved from the 2001 epoch only while it lies between 0 (not
// set) and the epoch distance itself; once moved it is past that and never
// moves again.

#include "History.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Projects.h"
#include "ShotLogSettings.h"
#include "TextFields.h"
#include "VellDAO.h"
#include "VellUtils.h"

namespace {

// A stored 1970-based start is never below the 2001 epoch: the companion app
// has only ever logged takes after it.
const QString kEpochDistance = QString::number(VellUtils::kSecondsFrom1970To2001, 'f', 6);

// Neither a NULL nor a negative start meets this condition, because SQL comparisons with NULL are
// not true and the lower bound is strict. The test in needsDataUpgrade and the repair in
// upgradeAllData both use this one text, so they cannot come to differ.
QString startCountedFrom2001Condition()
{
    return QStringLiteral("`dateCreated` > 0 AND `dateCreated` < %1").arg(kEpochDistance);
}

// Takes whose project is not in the file: 0, NULL or a deleted project.
const char* const kTakesWithoutProject =
    "NOT EXISTS (SELECT 1 FROM `projects` p WHERE p.`pk` = `shots`.`project_id`)";

// Each take that shares its `shot_uuid` with another is returned, not just the later copies. If
// takes 4 and 9 share one, the join gives 9 (with h1 at 4) and 4 (with h1 at 9). NULL never equals
// NULL in a join and blank values are excluded, so takes without an identity are not duplicates of
// each other.
const char* const kDupedShotUUIDsQuery =
    "SELECT h2.`pk` from `shots` h1 left join `shots` h2 on h1.`shot_uuid` = h2.`shot_uuid` where h1.`pk` <> h2.`pk` "
    "AND h1.`shot_uuid` <> '' ORDER BY h1.`pk` ASC";

} // namespace

// Tests for the columns of laterColumnPairs by the first text of each pair. upgradeAllData adds
// columns from the same list, so a column entered there is both looked for and added.
bool History::needsStructureUpgrade()
{
    QStringList names;
    for (const QStringList& pair : laterColumnPairs())
        names << pair.first();
    return needToAddFields(names);
}

// Answers at the first condition that holds, so the later queries run only when the earlier ones
// found nothing. Nothing is changed here; the repairs are in upgradeAllData, and a condition added
// here needs a repair there, or the upgrade would be asked for again after each run.
bool History::needsDataUpgrade()
{
    if (VellActiveRecord::needsDataUpgrade())
        return true;
    const bool logging = ShotLogSettings::loggingEnabled();
    // Gives true whether or not logging is on, so a caller can log and answer in one return
    // statement. The line number is a parameter because __LINE__ written inside the lambda would
    // name the lambda and not the condition that was met.
    const auto because = [logging](int line, const QString& reason) {
        if (logging)
            VellLog::write("needsDataUpgrade", line, reason);
        return true;
    };
    // One row is enough for a yes, which is why the queries given to it end in LIMIT 1. Each call
    // replaces the results held by the DAO.
    const auto finds = [this](const QString& sql) {
        doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
        return !myDao()->theResults().isEmpty();
    };
    const QString takes = myTableNameAndAlias();

    // Only this one index is looked for; the others that upgradeAllData adds along with it are not
    // tested by name.
    if (!arrayOfDatabaseIndexes().contains(QStringLiteral("shots_mastershot_id")))
        return because(__LINE__, QStringLiteral("upgrade because LAST_INDEX_UPGRADED was not found"));
    if (finds(QStringLiteral("SELECT `pk` FROM `projects` WHERE `production` = '' OR `production` IS NULL LIMIT 1")))
        return because(__LINE__, QStringLiteral("upgrade because at least one project production field is blank"));
    if (finds(QStringLiteral("SELECT `pk` FROM `shots` WHERE `project_id` = '0' LIMIT 1")))
        return because(__LINE__, QStringLiteral("upgrade because at least one shot's project_id is zero"));
    // The whole value has to be 'ee'. A file name that merely contains those letters, such as
    // 'reel', does not count, and stripEEfromFieldNamed compares in the same way.
    if (finds(QStringLiteral("SELECT `pk` FROM `shots` WHERE `pictureFilename` = 'ee' OR `soundFile1` = 'ee' OR "
                             "`soundFile2` = 'ee' LIMIT 1")))
        return because(__LINE__, QStringLiteral("upgrade because ee contained in filenames"));
    // Stands before the remaining queries, so they run only on a table that already has the later
    // columns.
    if (needsStructureUpgrade())
        return because(__LINE__, QStringLiteral("upgrade because we're missing some fields"));
    if (countDupedShotUUIDs() > 0)
        return because(__LINE__, QStringLiteral("upgrade to de-dupe shot_uuid"));
    if (finds(QStringLiteral("SELECT `pk` FROM %1 WHERE `mastershot_id` IS NULL LIMIT 1").arg(takes)))
        return because(__LINE__, QStringLiteral("upgrade to zero NULL mastershot_id"));
    if (finds(QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` <> '0' AND (`project_uuid` = '' OR `project_uuid` "
                             "IS NULL) LIMIT 1")
                  .arg(takes)))
        return because(__LINE__, QStringLiteral("upgrade to populate project_uuid"));
    // Length alone tells the two forms apart: 01020304 has 8 characters, while 01:02:03:04 has 11.
    if (finds(QStringLiteral("SELECT `pk` FROM %1 WHERE LENGTH(`timecodeIn`) = 8 LIMIT 1").arg(takes)))
        return because(__LINE__, QStringLiteral("upgrade to repair missing timecode colons"));
    if (finds(QStringLiteral("SELECT `pk` FROM %1 WHERE %2 LIMIT 1").arg(takes, startCountedFrom2001Condition())))
        return because(__LINE__, QStringLiteral("upgrade to repair dateCreated"));
    if (!dupedProjectNames().isEmpty()) {
        VELL_LOG(QStringLiteral("upgrade to de-dupe projects with identical names"));
        return true;
    }
    return false;
}

// Runs the repairs in an order they depend on: columns first, since later statements name them,
// then project names and the takes' projects, then identities, and last the links copied from
// those identities. Several steps read their rows into a list before looping, because the loop
// body uses the database again.
void History::upgradeAllData()
{
    const QString table = myTableName();
    const QString takes = myTableNameAndAlias();

    if (needsStructureUpgrade()) {
        // Worked out before addFields, since afterwards the column exists and the question could
        // no longer be answered.
        const bool indicatorsMissing = needToAddFields({QStringLiteral("shotIndicators")});
        addFields(laterColumnPairs());
        // Rows that were there before the columns may hold NULL in them; these become empty texts,
        // which a comparison with '' can find.
        for (const char* column : {"scriptPageID", "scriptPageStr", "gmtInfo"})
            doQuery(QStringLiteral("UPDATE `%1` SET `%2` = '' WHERE `%2` IS NULL").arg(table, QLatin1String(column)));
        // Runs only when the column was added just now. On a later run it would overwrite
        // indicators set since then with the old flags. IFNULL keeps one NULL flag from turning
        // the whole sum into NULL.
        if (indicatorsMissing) {
            // The four old flags become their bits of the one indicator column.
            doQuery(QStringLiteral("UPDATE `%1` SET `shotIndicators` = IFNULL(`nightIndicator`, 0) * %2 + "
                                   "IFNULL(`interiorIndicator`, 0) * %3 + IFNULL(`exteriorIndicator`, 0) * %4 + "
                                   "IFNULL(`soundIndicator`, 0) * %5")
                        .arg(table)
                        .arg(qint64(IndicatorNight))
                        .arg(qint64(IndicatorInterior))
                        .arg(qint64(IndicatorExterior))
                        .arg(qint64(IndicatorMOS)));
        }
    }

    // One blank project gets a name made from "Project", whether or not it has takes. Any others
    // are dealt with after the indexes are built, where those without takes are deleted.
    const QString blankProjects = QStringLiteral("SELECT `pk` FROM `projects` WHERE `production` = '' OR `production` IS NULL");
    doQueryAndFetchResultsAs(blankProjects + QStringLiteral(" LIMIT 1"), ResultSingleColumnValues);
    if (!myDao()->theResults().isEmpty()) {
        const qint64 projectID = myDao()->theResults().first().toLongLong();
        const QString name = m_myProjects->uniqueValueStrForFieldIgnoreRecordID(
            NSLocalizedString(QStringLiteral("Project")), QStringLiteral("production"), 0);
        m_myProjects->saveStringToTableFieldForRecordWithID(name, QStringLiteral("production"), projectID);
    }

    // All the indexes are added within one transaction instead of one commit each. This has to
    // follow the added columns, because an index on a missing column would fail.
    beginTransaction();
    for (const char* column : {"project_id", "slate", "roll", "scene", "take", "pictureRating", "soundRating",
                               "dateCreated", "sound_roll", "shot_uuid", "mastershot_id", "project_uuid",
                               "sceneCompleted", "shootDay", "scriptPageID", "scriptScene", "scriptPrefixScene"})
        addIndexToTableForFieldNamed(table, QLatin1String(column));
    endTransaction();

    populateScriptScene();

    // The same query again: the project named above is no longer blank, so only the others come
    // back.
    doQueryAndFetchResultsAs(blankProjects, ResultSingleColumnValues);
    const QVariantList otherBlank = myDao()->theResults();
    // The counter runs on across projects. If "Recovered 1" is already taken, the first project
    // here becomes "Recovered 2" and the next one starts by trying 3.
    qint64 recovered = 1;
    for (const QVariant& id : otherBlank) {
        const qint64 projectID = id.toLongLong();
        // A blank project without takes holds nothing worth a recovered name and is removed.
        if (countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `shots` WHERE `project_id` = '%1'").arg(projectID)) < 1) {
            m_myProjects->deleteRecordWithID(projectID);
            continue;
        }
        // Through the project record, so the upper-case name is filled too;
        // a name another project already has is skipped.
        QString name;
        do {
            name = QStringLiteral("%1 %2").arg(NSLocalizedString(QStringLiteral("Recovered"))).arg(recovered++);
        } while (!m_myProjects->isUniqueValueStrForFieldInTableIgnoreRecordID(name, QStringLiteral("production"),
                                                                              QStringLiteral("projects"), projectID));
        m_myProjects->saveStringToTableFieldForRecordWithID(name, QStringLiteral("production"), projectID);
    }

    // Takes of no project, or of a project that is not in the file, would
    // show in no list: they go to the project "Recovered".
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `shots` WHERE %1 LIMIT 1").arg(QLatin1String(kTakesWithoutProject)),
        ResultSingleColumnValues);
    // The project is created only when there are takes to put in it, and a later upgrade finds the
    // same one again by its name.
    if (!myDao()->theResults().isEmpty()) {
        const QString name = NSLocalizedString(QStringLiteral("Recovered"));
        m_myProjects->openProjectNamed(name);
        // openProjectNamed leaves an unsaved new record when the name is not found, so an id of 0
        // means the project has yet to be made. Its save also fills `project_uuid`, which the
        // update below copies into the takes.
        if (m_myProjects->pk() == 0) {
            m_myProjects->nuInstance();
            m_myProjects->setProduction(name);
            m_myProjects->save();
        }
        // Without a real record id the takes stay as they are, instead of being moved to yet
        // another project that does not exist.
        if (m_myProjects->pk() >= 1)
            doQuery(QStringLiteral("UPDATE `shots` SET `project_id` = '%1', `project_uuid` = '%2' WHERE %3")
                        .arg(m_myProjects->pk())
                        .arg(escape_str(m_myProjects->project_uuid()), QLatin1String(kTakesWithoutProject)));
    }

    // `dropFrame` is read with each timecode because the conversion needs it.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk`, `timecodeIn`, `dropFrame` FROM %1 WHERE LENGTH(`timecodeIn`) = 8").arg(takes),
        ResultRowsAsArrays);
    const QVariantList withoutColons = myDao()->theResults();
    for (const QVariant& entry : withoutColons) {
        const QVariantList row = entry.toList();
        const QString timecode =
            myApp()->stringFromTimecodeStringWithColonsDropFrame(stringAt(row, 1), true, boolAt(row, 2));
        saveStringToTableFieldForRecordWithID(timecode, QStringLiteral("timecodeIn"), integerAt(row, 0));
    }

    // Moved once, and the duration worked out again from the moved start
    // where the take has a later end.
    const QString movedStart = QStringLiteral("(`dateCreated` + %1)").arg(kEpochDistance);
    // SQL works out every right-hand side from the row's old values, so `duration` must add the
    // distance itself and not count on the new `dateCreated`. With distance D, a start of 100 and
    // an end of D + 160 give a start of D + 100 and a duration of 60. An end that is 0, NULL or
    // not later than the moved start keeps the old duration. `dateOut` is not moved.
    doQuery(QStringLiteral("UPDATE `shots` SET `dateCreated` = %1, `duration` = CASE WHEN `dateOut` != 0 AND "
                           "`dateOut` > %1 THEN `dateOut` - %1 ELSE `duration` END WHERE %2")
                .arg(movedStart, startCountedFrom2001Condition()));

    // Clearing only blanks the shared identities, so populateUUID has to come after it. The links
    // to other takes are renewed last, and only when identities were cleared, since they have to
    // follow the new values.
    const qint64 duplicates = clearDupedShotUUIDs();
    populateUUID();
    if (duplicates > 0)
        updateRelatedShotUUIDs();

    populateUnit();
    updateAllNoteCounts();
    updateAllTrackCounts();

    // The projects' own identities come before the step that carries them to related records.
    populateUUIDfieldNamedInTableNamed(QStringLiteral("project_uuid"), QStringLiteral("projects"));
    populateRelatedProjectUUID();

    doQuery(QStringLiteral("UPDATE `%1` SET `mastershot_id` = '0' WHERE `mastershot_id` IS NULL").arg(table));
    // A single take with a master but no `mastershot_uuid` is enough to rewrite the links of the
    // whole table. This must follow populateUUID, because it copies the masters' `shot_uuid`.
    // Where no take has the id in `mastershot_id`, as with 0, the subquery gives NULL.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 WHERE `mastershot_id` <> '0' AND (`mastershot_uuid` = "
                                            "'' OR `mastershot_uuid` IS NULL) LIMIT 1")
                                 .arg(takes),
                             ResultSingleColumnValues);
    if (!myDao()->theResults().isEmpty())
        doQuery(QStringLiteral("UPDATE `shots` SET `mastershot_uuid` = (SELECT `shot_uuid` FROM `shots` s WHERE "
                               "s.pk=`shots`.mastershot_id)"));

    doQuery(QStringLiteral("UPDATE `%1` SET `vfxShot` = '' WHERE `vfxShot` IS NULL").arg(table));
    doQuery(QStringLiteral("UPDATE `%1` SET `scriptPrefixScene` = '' WHERE `scriptPrefixScene` IS NULL").arg(table));

    for (const char* column : {"pictureFilename", "soundFile1", "soundFile2"})
        stripEEfromFieldNamed(QLatin1String(column));

    // Comes after the blank projects were named and "Recovered" was made, so that those names are
    // compared too.
    if (!dupedProjectNames().isEmpty())
        clearDupedProjects();

    // The projects named above ask for an abbreviation like any other.
    if (!m_myProjects->needToAddFields({QStringLiteral("projectAbbrev")}))
        m_myProjects->populateProjectAbbrevs();
}

// An exact match is cleared to an empty text; any other file name is left alone.
void History::stripEEfromFieldNamed(const QString& column)
{
    doQuery(QStringLiteral("UPDATE %1 SET `%2` = '' WHERE `%2` = 'ee'").arg(myTableName(), column));
}

void History::populateUUID()
{
    populateUUIDfieldNamedInTableNamed(QStringLiteral("shot_uuid"), myTableName());
}

// Counts the rows of the join, not the takes: two takes sharing an identity give 2, three give 6.
// Use it as a test against zero.
qint64 History::countDupedShotUUIDs()
{
    return countForQuery(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(QLatin1String(kDupedShotUUIDsQuery)));
}

// Blanks the identity of every take in a shared group, so none of them keeps the old one. The
// count is taken before the update and returned, because upgradeAllData needs to know afterwards
// whether identities were cleared.
qint64 History::clearDupedShotUUIDs()
{
    const qint64 duplicates = countDupedShotUUIDs();
    if (duplicates > 0)
        doQuery(QStringLiteral("UPDATE `%1` SET `shot_uuid` = '' WHERE `pk` IN (%2)")
                    .arg(myTableName(), QLatin1String(kDupedShotUUIDsQuery)));
    return duplicates;
}

void History::populateUnit()
{
    doQuery(QStringLiteral("UPDATE %1 SET `unit` = '1' WHERE (`unit` = '' OR `unit` IS NULL)").arg(myTableName()));
}

// Fills the script scene of takes marked as scene completed from the root of their scene. NULL is
// turned into '' first, so that the single comparison with '' in the query also finds those rows.
void History::populateScriptScene()
{
    doQuery(QStringLiteral("UPDATE `%1` SET `scriptScene` = '' WHERE `scriptScene` IS NULL").arg(myTableName()));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `scene` FROM %1 WHERE `scriptScene` = '' AND `scene` != '' "
                                            "AND `sceneCompleted` = '1'")
                                 .arg(myTableNameAndAlias()),
                             ResultRowsAsArrays);
    const QVariantList rows = myDao()->theResults();
    if (rows.isEmpty())
        return;
    TextFields* textFields = myApp()->myTextFields();
    // Without text fields the root is worked out with an empty style.
    const QString style = textFields ? textFields->inputStyleForFieldNamed(QStringLiteral("Scene")) : QString();
    for (const QVariant& entry : rows) {
        const QVariantList row = entry.toList();
        const QString root = VellUtils::rootForSceneWithInputStyle(stringAt(row, 1), style);
        // A scene that gives no root keeps its blank `scriptScene`, so it is looked at again in
        // the next upgrade.
        if (!root.isEmpty())
            saveStringToTableFieldForRecordWithID(root, QStringLiteral("scriptScene"), integerAt(row, 0));
    }
}

// Looks for wrong counts first and writes only to those takes. The same subquery serves the
// comparison and the update, so a take just updated no longer differs.
void History::updateAllNoteCounts()
{
    const QString recount = QStringLiteral("(SELECT COUNT(`pk`) from `shotnotes` WHERE `history_id` = `shots`.pk)");
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `shots` WHERE `notesCount` != %1").arg(recount),
                             ResultSingleColumnValues);
    const QVariantList stale = myDao()->theResults();
    if (stale.isEmpty())
        return;
    doQuery(QStringLiteral("UPDATE `shots` SET `notesCount` = %1 WHERE `pk` in (%2)")
                .arg(recount, quoteDelimitedStringForComponentsInArray(stale)));
}
