// Productions of a companion log, their chooser texts, and their import into
// the main database.

#include "Workspaces.h"

#include "CompanionDatabaseCopy.h"
#include "History.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "VellDAO.h"
#include "VellUtils.h"
#include "WorkspacesSupport.h"

#include <QFileInfo>
#include <QVariantMap>

namespace {

const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);

// Tables whose rows are taken whatever the main table holds under the
// identifier: a take or note row keyed by its project's or take's identifier
// is not a duplicate of another row with the same key.
bool skipsDuplicateGuard(const QString& table, const QString& uuidField)
{
    return (uuidField == QLatin1String("project_uuid") && table != QLatin1String("projects"))
        || (uuidField == QLatin1String("shot_uuid") && table != QLatin1String("shots"));
}

} // namespace

using WorkspacesSupport::asVariantList;

// Project names from the companion app may hold no-break spaces (U+00A0)
// and narrow no-break spaces (U+202F); stored names use plain ones.
QString Workspaces::copiedColumnExpression(const QString& table, const QString& column)
{
    if (table == QLatin1String("projects")
        && (column == QLatin1String("production") || column == QLatin1String("project_name")))
        return QStringLiteral("REPLACE(REPLACE(f.`%1`, char(160), ' '), char(8239), ' ')").arg(column);
    return QStringLiteral("f.`%1`").arg(column);
}

// ---------------------------------------------------------------------------
// Productions and their chooser texts

QStringList Workspaces::projectNamesForDatabaseAtPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    const CompanionDatabaseCopy copy(path);
    if (!copy.isValid() || !attachDatabaseAtPath(copy.path()))
        return {};
    const QStringList names = projectNamesInAttachedDatabase();
    detachExternalDatabaseAlias(kAlias);
    return names;
}

QString Workspaces::stringWithCountsForShotsAndNotesInProjectNamedForDatabaseAtPath(const QString& projectName,
                                                                                 const QString& path)
{
    if (!QFileInfo::exists(path))
        return QString();
    const CompanionDatabaseCopy copy(path);
    if (!copy.isValid() || !attachDatabaseAtPath(copy.path()))
        return QString();
    const QString text = detailTextForProjectNamedInAttachedDatabase(projectName);
    detachExternalDatabaseAlias(kAlias);
    return text;
}

QList<ProjectImportChoice> Workspaces::projectImportChoicesForDatabaseAtPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    const CompanionDatabaseCopy copy(path);
    if (!copy.isValid() || !attachDatabaseAtPath(copy.path()))
        return {};
    // A production without takes has no rates, so its text opens with a
    // take count of zero.
    const QString withoutTakes = QStringLiteral("%1: %2").arg(NSLocalizedString(QStringLiteral("Shots")), History::paddedCount(0));
    QList<ProjectImportChoice> choices;
    for (const QString& name : projectNamesInAttachedDatabase()) {
        ProjectImportChoice choice;
        choice.name = name;
        choice.detail = detailTextForProjectNamedInAttachedDatabase(name);
        choice.chosenInAdvance = !choice.detail.startsWith(withoutTakes);
        choices << choice;
    }
    detachExternalDatabaseAlias(kAlias);
    return choices;
}

QStringList Workspaces::projectNamesInAttachedDatabase()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `production` FROM `%1`.`projects` WHERE `production` != '' "
                                            "GROUP BY `production` ORDER BY `production`")
                                 .arg(kAlias),
                             ResultSingleColumnValues);
    QStringList names;
    for (const QVariant& value : myDao()->theResults())
        names << value.toString();
    return names;
}

QString Workspaces::detailTextForProjectNamedInAttachedDatabase(const QString& projectName)
{
    const QString join = QStringLiteral("`%1`.`projects` p LEFT JOIN `%1`.`shots` s ON s.project_id=p.pk").arg(kAlias);
    const QString name = escape_str(projectName);

    // Fails on a file whose takes lack `notesCount`: then there is nothing to say.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(s.`pk`) as `shotCount`, SUM(s.`notesCount`) as `noteCount` "
                                            "FROM %1 WHERE p.`production` = '%2'")
                                 .arg(join, name),
                             ResultRowsAsDictionaries);
    if (myDao()->theResults().size() != 1)
        return QString();
    const QVariantMap counts = myDao()->theResults().first().toMap();
    const QString countsPart = History::countsTextForShotsAndNotes(counts.value(QStringLiteral("shotCount")).toLongLong(),
                                          counts.value(QStringLiteral("noteCount")).toLongLong());

    // `fps` is a text column: comparing it with 0 as text drops the empty and "0" rates.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT s.`fps` || s.`dropFrame` as `frameRate` FROM %1 WHERE "
                                            "p.`production` = '%2' AND `fps` > 0 GROUP BY `frameRate` ORDER BY `frameRate`")
                                 .arg(join, name),
                             ResultSingleColumnValues);
    const QVariantList rates = myDao()->theResults();
    QString ratePart;
    if (rates.size() == 1) {
        ratePart = fpsStringForRateWithDropSuffix(rates.first().toString());
    } else if (rates.size() > 1) {
        ratePart = fpsStringForRateWithDropSuffix(rates.first().toString()) + QStringLiteral(" - ")
            + fpsStringForRateWithDropSuffix(rates.last().toString());
    }
    if (ratePart.isEmpty())
        return countsPart;
    return QStringLiteral("%1 %2, %3").arg(ratePart, NSLocalizedString(QStringLiteral("FPS")).toLower(), countsPart);
}

QString Workspaces::fpsStringForRateWithDropSuffix(const QString& rateWithDropDigit)
{
    if (rateWithDropDigit.isEmpty())
        return QString();
    const bool dropFrame = rateWithDropDigit.endsWith(QLatin1Char('1'));
    // QString::toDouble reads the C locale's decimal point whatever the user's locale.
    const double rate = rateWithDropDigit.chopped(1).toDouble();
    return VellUtils::stringForFPSDropFrame(rate, dropFrame);
}

// ---------------------------------------------------------------------------
// Import

ProjectImportCounts Workspaces::importProjectsFromDatabaseAtPath(const QStringList& projectNames, const QString& path)
{
    ProjectImportCounts counts;
    if (!QFileInfo::exists(path))
        return counts;
    const CompanionDatabaseCopy copy(path);
    if (!copy.isValid())
        return counts;
    ensureIdentifierIndexes();

    QStringList projectUUIDs;
    if (attachDatabaseAtPath(copy.path())) {
        const QString chosen = projectNames.isEmpty()
            ? QStringLiteral("`production` != ''")
            : QStringLiteral("`production` IN (%1)").arg(quoteDelimitedStringForComponentsInArray(asVariantList(projectNames)));
        doQueryAndFetchResultsAs(QStringLiteral("SELECT `project_uuid` FROM `%1`.`projects` WHERE %2 "
                                                "GROUP BY `project_uuid` ORDER BY `project_uuid`")
                                     .arg(kAlias, chosen),
                                 ResultSingleColumnValues);
        for (const QVariant& value : myDao()->theResults())
            projectUUIDs << value.toString();
        detachExternalDatabaseAlias(kAlias);
    }
    const QString uuidList = quoteDelimitedStringForComponentsInArray(asVariantList(projectUUIDs));
    const QString ofChosenProjects = QStringLiteral("WHERE f.`project_uuid` IN (%1)").arg(uuidList);

    const auto growth = [this](const char* table, const auto& copyStep) {
        const qint64 before = static_cast<qint64>(countForTableNamed(QLatin1String(table)));
        copyStep();
        return static_cast<qint64>(countForTableNamed(QLatin1String(table))) - before;
    };
    counts.project_count = growth("projects", [&] {
        importRecordsFromAttachablePath(copy.path(), QStringLiteral("projects"), QStringLiteral("project_uuid"),
                                        ofChosenProjects);
    });
    counts.shot_count = growth("shots", [&] {
        importRecordsFromAttachablePath(copy.path(), QStringLiteral("shots"), QStringLiteral("shot_uuid"),
                                        ofChosenProjects);
    });
    // A note comes along only with a take of a chosen project in the file.
    counts.notes_count = growth("shotnotes", [&] {
        importRecordsFromAttachablePath(copy.path(), QStringLiteral("shotnotes"), QStringLiteral("note_uuid"),
                                        QStringLiteral("LEFT JOIN `%1`.`shots` AS s on f.shot_uuid=s.shot_uuid "
                                                       "WHERE s.project_uuid IN (%2)")
                                            .arg(kAlias, uuidList));
    });

    relinkShotsAndNotes();
    return counts;
}

void Workspaces::importRecordsFromDatabaseAtPathForTableUUIDfieldWhere(const QString& path, const QString& table,
                                                                     const QString& uuidField,
                                                                     const QString& condition)
{
    if (!QFileInfo::exists(path))
        return;
    const CompanionDatabaseCopy copy(path);
    if (copy.isValid())
        importRecordsFromAttachablePath(copy.path(), table, uuidField, condition);
}

void Workspaces::importRecordsFromAttachablePath(const QString& path, const QString& table, const QString& uuidField,
                                                 const QString& condition)
{
    // A failed attach must not let the copy read whatever else is attached.
    if (!attachDatabaseAtPath(path) && !isAttachmentLocked())
        return;
    importDataRecordsForTableUUIDfieldWhere(table, uuidField, condition);
}

void Workspaces::importDataRecordsForTableUUIDfieldWhere(const QString& table, const QString& uuidField,
                                                         const QString& condition)
{
    // Only columns that both tables' descriptions list reach the statement;
    // the names of the file's own table are never used on their own.
    const QStringList mainColumns = fieldNamesArrayForTableNamed(table);
    QStringList insertList;
    QStringList selectList;
    for (const QString& column : fieldNamesArrayForTableNamedDatabaseAlias(table, kAlias)) {
        if (column == QLatin1String("pk") || !mainColumns.contains(column))
            continue;
        insertList << QStringLiteral("`%1`").arg(column);
        selectList << copiedColumnExpression(table, column);
    }
    if (!mainColumns.contains(uuidField)) {
        VELL_LOG(QStringLiteral("table %1 has no column %2").arg(table, uuidField));
        insertList.clear();
    }

    if (!insertList.isEmpty()) {
        QString where = condition;
        if (!skipsDuplicateGuard(table, uuidField)) {
            where += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 WHERE %1.`%2` = f.`%2`)").arg(table, uuidField);
        }
        doQuery(QStringLiteral("INSERT INTO `main`.`%1` (%2) SELECT %3 FROM `%4`.`%1` AS f %5")
                    .arg(table, insertList.join(QStringLiteral(", ")), selectList.join(QStringLiteral(", ")), kAlias,
                         where));
    } else {
        VELL_LOG(QStringLiteral("nothing to copy into %1").arg(table));
    }
    detachExternalDatabaseAlias(kAlias);
}

void Workspaces::updateProjectIDinTableNamed(const QString& table)
{
    // A row without an identifier keeps the project it has: there is
    // nothing to relink it by.
    QString sql = QStringLiteral("UPDATE `%1` SET `project_id` = (SELECT `pk` FROM `projects` p WHERE "
                                 "p.project_uuid=`%1`.project_uuid) WHERE `%1`.`project_uuid` <> '' "
                                 "AND `%1`.`project_uuid` IS NOT NULL")
                      .arg(table);
    const QStringList filter = relinkProjectUUIDs();
    if (!filter.isEmpty()) {
        sql += QStringLiteral(" AND `%1`.`project_uuid` IN (%2)")
                   .arg(table, quoteDelimitedStringForComponentsInArray(asVariantList(filter)));
    }
    doQuery(sql);
}

void Workspaces::ensureIdentifierIndexes()
{
    // The duplicate tests and the relinks look rows up by identifier, once
    // per copied or relinked row; without these indexes an import into a
    // well-filled database takes minutes instead of a second.
    beginTransaction();
    addIndexToTableForFieldNamed(QStringLiteral("projects"), QStringLiteral("project_uuid"));
    addIndexToTableForFieldNamed(QStringLiteral("shots"), QStringLiteral("shot_uuid"));
    addIndexToTableForFieldNamed(QStringLiteral("shotnotes"), QStringLiteral("note_uuid"));
    endTransaction();
}

void Workspaces::relinkShotsAndNotes()
{
    updateProjectIDinTableNamed(QStringLiteral("shots"));
    doQuery(QStringLiteral("UPDATE `shots` SET `mastershot_id` = (SELECT `pk` FROM `shots` s WHERE "
                           "s.shot_uuid=`shots`.`mastershot_uuid`) WHERE `shots`.`mastershot_uuid` <> '' AND "
                           "`shots`.`mastershot_uuid` IS NOT NULL"));
    doQuery(QStringLiteral("UPDATE `shotnotes` SET `history_id` = (SELECT `pk` FROM `shots` s WHERE "
                           "s.shot_uuid=`shotnotes`.shot_uuid) WHERE `shotnotes`.`shot_uuid` <> '' AND "
                           "`shotnotes`.`shot_uuid` IS NOT NULL"));
}
