// The questions the rest of the application asks about projects. Except
// titlesFromSharedDataSQL, none moves the record's current row.

#include "Projects.h"

#include "HistoryQuerySupport.h"

#include "Log.h"
#include "LocalizedStrings.h"
#include "VellDAO.h"
#include "VellUtils.h"

namespace {

const QString kSharedDataName = QStringLiteral("sharedData.sql");

} // namespace

// ---------------------------------------------------------------------------
// Lookups by name or identifier

qint64 Projects::idForProjectNamed(const QString& name)
{
    // Without this, an empty name would match a project stored without one.
    if (name.isEmpty())
        return 0;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `production` = '%2' LIMIT 1")
                                 .arg(myTableName(), escape_str(name)),
                             ResultSingleColumnValues);
    const QVariantList ids = myDao()->theResults();
    // 0 stands for no project. When several projects share the name, LIMIT 1 lets the database
    // settle which one is answered.
    return ids.size() == 1 ? ids.first().toLongLong() : 0;
}

qint64 Projects::idForProjectUUID(const QString& projectUUID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `project_uuid` = '%2' LIMIT 1")
                                 .arg(myTableName(), escape_str(projectUUID)),
                             ResultSingleColumnValues);
    const QVariantList ids = myDao()->theResults();
    return ids.size() == 1 ? ids.first().toLongLong() : 0;
}

QVariant Projects::stringForFieldNamedInProjectNamed(const QString& column, const QString& name)
{
    // The column goes into the statement as an identifier, where escaping it as a value would not
    // help, so only this table's own columns are let through. An unknown column reads as an empty
    // string, as an unknown project does.
    if (column.isEmpty() || name.isEmpty() || !isKnownColumn(column))
        return QString();
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `%1` FROM `%2` WHERE `production` = '%3' LIMIT 1")
                                 .arg(column, myTableName(), escape_str(name)),
                             ResultSingleColumnValues);
    const QVariantList values = myDao()->theResults();
    return values.size() == 1 ? values.first() : QVariant(QString());
}

QVariantList Projects::itemsForFieldNameInProjectNamesArray(const QString& column, const QVariantList& names)
{
    if (!isKnownColumn(column)) {
        VELL_LOG(QStringLiteral("no column '%1' in `%2`").arg(column, myTableName()));
        return {};
    }
    // The comparison with '' drops both empty and NULL fields. The answer can therefore be shorter
    // than the list of names, and it does not follow their order, so the two must not be paired by
    // position.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `%1` FROM `%2` WHERE `production` IN (%3) AND `%1` <> ''")
                                 .arg(column, myTableName(), quoteDelimitedStringForComponentsInArray(names)),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}

QVariantList Projects::uuidsForProjectNamesInArray(const QVariantList& names)
{
    return itemsForFieldNameInProjectNamesArray(QStringLiteral("project_uuid"), names);
}

QVariantList Projects::scriptNamesForProjectNamesInArray(const QVariantList& names)
{
    return itemsForFieldNameInProjectNamesArray(QStringLiteral("pdfScriptName"), names);
}

// Answers the `pk` values, not loaded records. The localized title "AllProjects" selects the whole
// table, including projects without a name, so a project that really bears that title cannot be
// asked for alone.
QVariantList Projects::recordsForProjectNamed(const QString& name)
{
    if (name == NSLocalizedString(QStringLiteral("AllProjects")))
        doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1`").arg(myTableName()), ResultSingleColumnValues);
    else
        doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `production` = '%2'")
                                     .arg(myTableName(), escape_str(name)),
                                 ResultSingleColumnValues);
    return myDao()->theResults();
}

// ---------------------------------------------------------------------------
// Lists and counts

QVariantList Projects::allTitles()
{
    // Grouping makes projects that share a name appear as one title.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `production` FROM `%1` WHERE `production` <> '' AND `production` "
                                            "IS NOT NULL GROUP BY `production` ORDER BY `production` ASC")
                                 .arg(myTableName()),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}

QVariantList Projects::allIDs()
{
    // Uses the same filter, grouping and order as allTitles(), so the two lists match by position
    // as long as the table does not change between the calls. Projects sharing a name are
    // represented by a single id.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `production` <> '' AND `production` IS NOT "
                                            "NULL GROUP BY `production` ORDER BY `production` ASC")
                                 .arg(myTableName()),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}

qint64 Projects::countProjects()
{
    // Counts distinct names, not rows: each group gives one result row and the rows are counted.
    // COUNT(*) beside this GROUP BY would give one number per name instead. A name of a single
    // space is left out here, though allTitles() lists it.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `production` <> '' AND `production` <> ' ' GROUP BY `production` ")
            .arg(myTableName()),
        ResultSingleColumnValues);
    return myDao()->theResults().size();
}

qint64 Projects::countShotsForProjectWithID(qint64 projectID)
{
    // An id below 1 drops the project condition, so the takes of all projects are counted. Id 7
    // adds "AND `project_id` = '7'".
    const QString projectClause =
        projectID >= 1 ? QStringLiteral("AND `project_id` = '%1'").arg(projectID) : QString();
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `shots` WHERE %1 %2")
                             .arg(QLatin1String(HistoryQuerySupport::kTopLevelTakeCondition), projectClause));
}

QVariantList Projects::titlesForListWhereSortByDirection(const QString& whereClause, const QString& sortKey,
                                                         const QString& direction)
{
    // The sort key and direction may come from settings: only known names
    // reach the statement.
    const QString order = direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                              : QStringLiteral("ASC");
    const QString named = QStringLiteral("p.`production` <> '' AND p.`production` <> ' '");
    // The caller's clause must bring its own WHERE, since the name condition is added with AND. It
    // enters the statement as it is, so its values must already be escaped. AND binds tighter than
    // OR, so a clause with an OR at its top level needs parentheses.
    const QString wherePart =
        whereClause.isEmpty() ? QStringLiteral("WHERE %1").arg(named) : QStringLiteral("%1 AND %2").arg(whereClause, named);
    QString fromPart = QStringLiteral("`%1` p").arg(myTableName());
    QString orderPart;
    if (sortKey == QLatin1String("dateCreated")) {
        // The left join keeps projects that have no takes yet, and the grouping folds a project's
        // many joined rows into one. With this key a column that both tables have, such as
        // `project_uuid`, must carry its "p." in the caller's clause. Equal dates are ordered by
        // name ascending, whatever the direction.
        fromPart = QStringLiteral("%1 LEFT JOIN `shots` s ON p.pk=s.project_id").arg(fromPart);
        orderPart = QStringLiteral("GROUP BY p.`production` ORDER BY s.dateCreated %1, p.`production` ASC").arg(order);
    } else {
        // An unknown key falls back to the name but keeps the requested direction. This branch
        // does not group, so two projects with the same name are both listed.
        const QString key = isKnownColumn(sortKey) ? sortKey : QStringLiteral("production");
        if (key != sortKey)
            VELL_LOG(QStringLiteral("unknown sort key '%1'; sorting by production").arg(sortKey));
        orderPart = QStringLiteral("ORDER BY p.%1 %2").arg(key, order);
    }
    // Each result row is an array of two values, the id first and then the name.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT p.`pk`, p.`production` FROM %1 %2 %3").arg(fromPart, wherePart, orderPart),
        ResultRowsAsArrays);
    return myDao()->theResults();
}

QVariantList Projects::titlesForListWhereSortBy(const QString& whereClause, const QString& sortKey)
{
    return titlesForListWhereSortByDirection(whereClause, sortKey, QStringLiteral("ASC"));
}

QVariantList Projects::titlesForListSortBy(const QString& sortKey)
{
    return titlesForListWhereSortBy(QString(), sortKey);
}

// ---------------------------------------------------------------------------
// Fields by id, group titles and text statistics

QVariantMap Projects::vividodiListGroupsDictForProjectID(qint64 projectID)
{
    return listGroupsFromJson(
        valueFromColumnForRecordWithID(QStringLiteral("vividodiListGroups"), projectID).toString());
}

// Writes this one column straight to the table. The dictionary held by the open record does not
// change, even when that record is the same project.
void Projects::saveVividodiListGroupsDictForProjectID(const QVariantMap& groups, qint64 projectID)
{
    // One substitution for all values: a title holding "%1" stays text.
    doQuery(QStringLiteral("UPDATE %1 SET `%2` = '%3' WHERE `pk` = '%4'")
                .arg(myTableName(), QStringLiteral("vividodiListGroups"),
                     escape_str(VellUtils::jsonStringForDict(groups)), QString::number(projectID)));
}

QString Projects::stringFromAllProjectsForFieldName(const QString& column)
{
    if (!isKnownColumn(column)) {
        VELL_LOG(QStringLiteral("no column '%1' in `%2`").arg(column, myTableName()));
        return QString();
    }
    // group_concat puts commas between the values, and a value may hold commas itself, so the text
    // cannot be split back into projects. With no filled field the result is NULL, which reads as
    // an empty string.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT group_concat(%1) FROM `%2` WHERE `%1` <> ''").arg(column, myTableName()),
        ResultSingleColumnValues);
    const QVariantList values = myDao()->theResults();
    return values.isEmpty() ? QString() : values.first().toString();
}

// One "@" counts as one address and nothing else is checked: a list of two addresses gives 2, and
// a text without "@" gives 0.
qint64 Projects::countEmailAddressesInString(const QString& text)
{
    return VellUtils::countSubstringsInString(QStringLiteral("@"), text);
}

qint64 Projects::countEmailAddressesForFieldNameInProjectNamed(const QString& column, const QString& name)
{
    if (idForProjectNamed(name) == 0)
        return 0;
    return countEmailAddressesInString(stringForFieldNamedInProjectNamed(column, name).toString());
}

qint64 Projects::countEmailAddressesFromAllProjectsForFieldName(const QString& column)
{
    // The commas that join the fields add no "@", so counting in the joined text equals the sum
    // over the projects.
    return countEmailAddressesInString(stringFromAllProjectsForFieldName(column));
}

// ---------------------------------------------------------------------------
// Changes

void Projects::deleteForProjectID(qint64 projectID)
{
    // Also catches the 0 that deleteProjectNamed() passes on when no project has the name.
    if (projectID < 1)
        return;
    // The identifier has to be read while the row still exists, so this comes before the DELETE.
    // Only the row in `projects` is deleted here; takes that point to the project are not touched.
    deleteLogosForProjectUUID(valueFromColumnForRecordWithID(QStringLiteral("project_uuid"), projectID).toString());
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `pk` = '%2'").arg(myTableName()).arg(projectID));
}

void Projects::deleteLogosForProjectUUID(const QString& projectUUID)
{
    Q_UNUSED(projectUUID); // this application keeps no logo files
}

// The lookup answers one id, so of several projects with the same name one call deletes just one.
void Projects::deleteProjectNamed(const QString& name)
{
    if (!name.isEmpty())
        deleteForProjectID(idForProjectNamed(name));
}

void Projects::pdfWasDeletedForScriptName(const QString& scriptName)
{
    if (scriptName.isEmpty())
        return;
    // Emptying the field also takes these projects out of scriptNamesForProjectNamesInArray(),
    // which skips empty values.
    doQuery(QStringLiteral("UPDATE `%1` SET `pdfScriptName` = '' WHERE `pdfScriptName` = '%2'")
                .arg(myTableName(), escape_str(scriptName)));
}

qint64 Projects::cv_repointScriptNameToScriptNameForProjectUUIDs(const QString& oldName, const QString& newName,
                                                                  const QVariantList& projectUUIDs)
{
    // An empty old name would match projects that have no script and give them the new one. An
    // empty list of projects would leave nothing to put inside IN ().
    if (oldName.isEmpty() || newName.isEmpty() || projectUUIDs.isEmpty())
        return 0;
    QStringList quotedUUIDs;
    for (const QVariant& uuid : projectUUIDs)
        quotedUUIDs << QStringLiteral("'%1'").arg(escape_str(uuid.toString()));
    // The list and both names are prepared once and serve all three statements. Each statement
    // fills its places in a single arg() call, so a file name holding "%1" is not taken for a
    // placeholder.
    const QString uuidList = quotedUUIDs.join(QLatin1Char(','));
    const QString oldText = escape_str(oldName);
    const QString newText = escape_str(newName);
    // Counted before the update, because afterwards no row in the list bears the old name any
    // more. With three projects listed and two using the old name, the answer is 2.
    const qint64 count = countForQuery(
        QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `pdfScriptName` = '%2' AND `project_uuid` IN (%3)")
            .arg(myTableName(), oldText, uuidList));
    // The `scripts` rows follow only when at least one project matched, and they are not part of
    // the answer.
    if (count >= 1) {
        doQuery(QStringLiteral("UPDATE `%1` SET `pdfScriptName` = '%2' WHERE `pdfScriptName` = '%3' AND "
                               "`project_uuid` IN (%4)")
                    .arg(myTableName(), newText, oldText, uuidList));
        doQuery(QStringLiteral("UPDATE `scripts` SET `pdfName` = '%1' WHERE `pdfName` = '%2' AND `project_uuid` IN (%3)")
                    .arg(newText, oldText, uuidList));
    }
    return count;
}

void Projects::syncEpisodeToShotsWithEpisode(const QString& episode)
{
    // A take belongs to the project when either link matches, so the conditions are joined with
    // OR. A record without an id or without an identifier uses the link it has.
    QStringList conditions;
    if (pk() > 0)
        conditions << QStringLiteral("`project_id` = '%1'").arg(pk());
    if (!m_row.project_uuid.isEmpty())
        conditions << QStringLiteral("`project_uuid` = '%1'").arg(escape_str(m_row.project_uuid));
    // With neither link there is nothing to tell this project's takes from others, so no take is
    // changed.
    if (conditions.isEmpty())
        return;
    // The new episode is the argument; the record's own episode field is neither read nor set.
    doQuery(QStringLiteral("UPDATE `shots` SET `episode` = '%1' WHERE %2")
                .arg(escape_str(episode), conditions.join(QStringLiteral(" OR "))));
}

QVariantList Projects::titlesFromSharedDataSQL()
{
    // The database name is changed between closing and opening so that the next open uses the new
    // file. allTitles() then runs on the shared file through this same record.
    closeMyDatabase();
    setMyDatabaseName(kSharedDataName);
    openMyDatabase();
    const QVariantList titles = allTitles();
    // The titles are already held in a local list, so closing the file does not lose them. The
    // record ends on the main database whatever file it was on before, so a caller working on a
    // companion file has to open that again.
    closeMyDatabase();
    setMyDatabaseName(QLatin1String(VellDAO::kMainDatabaseName));
    openMyDatabase();
    return titles;
}

qint64 Projects::createNewProjectAndReturnID()
{
    return 0;
}

void Projects::saveClapperDecorDataInOpenProject() {}
