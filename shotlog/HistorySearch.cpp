// The gateway's search layer: the sort list and the condition that a
// search of slate values makes, the take ids and productions that a search
// finds, its counts, and circle marks set for a search or a list of takes.
//
// Every value a search or a list brings is bound; the SQL text holds only
// column names of the take table and the gateway's own words, so a search
// text finds exactly the takes that hold it.

#include "History.h"

#include "HistoryQuerySupport.h"
#include "VellDAO.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "RecordColumns.h"

#include <QHash>

using namespace HistoryQuerySupport;

namespace {

// Opens every sort list the builder returns. orderForTakesAlone cuts this exact text out again for
// statements on the take table alone, so both uses have to go on sharing one constant.
const QLatin1String kProjectTerm("p.`production` ASC");
const QLatin1String kCircledCondition("s.`circledTake` = '1'");

// Compared in the current language, so a caller must pass the localized label. An empty name does
// not mean "all" here; a method that wants that has to test for it itself.
bool isAllProjects(const QString& projectName)
{
    return projectName == NSLocalizedString(QStringLiteral("AllProjects"));
}

// Column names cannot be bound, so a caller's field name enters the SQL text only after it has
// matched this list. The match is case-sensitive.
bool isTakeColumn(const QString& name)
{
    static const QStringList known = QStringList{QStringLiteral("pk")} + RecordColumns::names(Shots::columns());
    return known.contains(name);
}

// The sort list of the named fields: "%1" is the project term, "%2" the direction.
QString sortTemplateForField(const QString& field)
{
    // SQLite's ABS turns text into a number, so ascending takes run "9", "10" where a text
    // comparison would put "10" first; text that is no number counts as 0. The script prefix and
    // the title are compared as text.
    static const QHash<QString, QString> templates = {
        {QStringLiteral("slate"),
         QStringLiteral("%1, ABS(s.`slate`) %2, ABS(s.`roll`) %2, ABS(s.`sound_roll`) %2, ABS(s.`scene`) %2, "
                        "s.`scriptPrefixScene` %2, ABS(s.`take`) %2")},
        {QStringLiteral("roll"),
         QStringLiteral("%1, ABS(s.`roll`) %2, ABS(s.`scene`) %2, s.`scriptPrefixScene` %2, ABS(s.`take`) %2")},
        {QStringLiteral("sound_roll"),
         QStringLiteral("%1, ABS(s.`sound_roll`) %2, ABS(s.`scene`) %2, s.`scriptPrefixScene` %2, ABS(s.`take`) %2")},
        {QStringLiteral("take"),
         QStringLiteral("%1, ABS(s.`take`) %2, ABS(s.`scene`) %2, s.`scriptPrefixScene` %2, ABS(s.`roll`) %2, "
                        "ABS(s.`sound_roll`) %2")},
        {QStringLiteral("scene"),
         QStringLiteral("%1, ABS(s.`scene`) %2, s.`scriptPrefixScene` %2, ABS(s.`take`) %2, ABS(s.`roll`) %2, "
                        "ABS(s.`sound_roll`) %2")},
        {QStringLiteral("title"),
         QStringLiteral("%1, s.`title` %2, ABS(s.`slate`) %2, ABS(s.`roll`) %2, ABS(s.`sound_roll`) %2, "
                        "ABS(s.`scene`) %2, s.`scriptPrefixScene` %2, ABS(s.`take`) %2")},
    };
    return templates.value(field);
}

// A plain text cut of every "s.", wherever it stands, so a clause must not hold those two
// characters in another role. Search values cannot upset it, because the builder binds them and
// leaves only "?" in the text.
QString withoutAlias(const QString& text)
{
    return QString(text).remove(QStringLiteral("s."));
}

// The order list of the take table alone: no project term, no alias.
QString orderForTakesAlone(const QString& sortList)
{
    QString order = sortList;
    // The longer form goes first; cutting the bare term first would leave a leading ", " behind.
    // The project term followed by "s.`title` DESC" ends as "ORDER BY `title` DESC", while the
    // project term alone ends empty and gives no ORDER BY.
    order.remove(kProjectTerm + QStringLiteral(", "));
    order.remove(kProjectTerm);
    order = withoutAlias(order);
    return order.size() > 1 ? QStringLiteral("ORDER BY %1").arg(order) : QString();
}

// Nothing is bracketed here, so a clause with an OR at its top level has to bring its own
// brackets, or the OR would escape the project condition that stands before it.
QString andCondition(const QString& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral("AND %1").arg(condition);
}

} // namespace

// ---------------------------------------------------------------------------
// Builders

QString History::buildSortStrForFieldSortDirection(const QString& field, const QString& direction)
{
    if (field.isEmpty() || direction.isEmpty())
        return kProjectTerm;
    const QString order = directionText(direction);
    const QString named = sortTemplateForField(field);
    if (!named.isEmpty())
        return named.arg(kProjectTerm, order);
    if (!isTakeColumn(field)) {
        VELL_LOG(QStringLiteral("no take column '%1' to sort by").arg(field));
        return kProjectTerm;
    }
    // Qualified: the joined source of every project has columns of the same
    // name in its camera rows.
    return QStringLiteral("%1, s.`%2` %3").arg(kProjectTerm, field, order);
}

// Each filled value adds its condition and its bound value in the same step, which keeps the "?"
// marks and the values in one order. Slate "12" with scene "4" gives "s.`slate` = ? AND s.`scene`
// LIKE ? ESCAPE '\'" and the values "12" and "%4%". An empty text means no restriction, so a
// search cannot ask for takes whose roll is blank.
SearchClause History::buildWhereClauseFromSlateRollSoundRollSceneTakeUnitShootDay(
    const QString& slate, const QString& roll, const QString& soundRoll, const QString& scene, const QString& take,
    const QString& unit, qint64 shootDay)
{
    QStringList conditions;
    QVariantList values;
    const auto addEqual = [&](const char* column, const QString& value) {
        if (value.isEmpty())
            return;
        conditions << QStringLiteral("s.`%1` = ?").arg(QLatin1String(column));
        values << value;
    };
    addEqual("slate", slate);
    addEqual("roll", roll);
    // A comma makes it a list: "3,4" becomes an IN condition with one bound list value, not one
    // value per roll. The split keeps spaces and empty parts, so "3, 4" is cut into "3" and " 4".
    if (soundRoll.contains(QLatin1Char(','))) {
        conditions << QStringLiteral("s.`sound_roll` IN %1").arg(QLatin1String(kBoundList));
        values << boundListValue(soundRoll.split(QLatin1Char(',')));
    } else {
        addEqual("sound_roll", soundRoll);
    }
    if (!scene.isEmpty()) {
        // SQLite's LIKE has no escape sign unless ESCAPE names one, so this text and likeEscaped
        // have to change together. The percent signs find the scene anywhere in the value: "4"
        // also finds "14" and "4A".
        conditions << QStringLiteral("s.`scene` LIKE ? ESCAPE '\\'");
        values << QLatin1Char('%') + likeEscaped(scene) + QLatin1Char('%');
    }
    addEqual("take", take);
    addEqual("unit", unit);
    if (shootDay != kNoShootDay) {
        conditions << QStringLiteral("s.`shootDay` = ?");
        values << shootDay;
    }
    return SearchClause(conditions.join(QStringLiteral(" AND ")), values);
}

// ---------------------------------------------------------------------------
// Lists

QList<qint64> History::documentsInProjectSearchClauseSortBySortDirection(const QString& projectName,
                                                                         const SearchClause& clause,
                                                                         const QString& field,
                                                                         const QString& direction)
{
    const QString sortList = buildSortStrForFieldSortDirection(field, direction);
    // All projects read the joined source, where the clause keeps its "s." and the sort its
    // project term. A single project reads the take table, so both are cut for it.
    if (projectName.isEmpty() || isAllProjects(projectName)) {
        const QString condition = clause.isEmpty()
            ? QStringLiteral("WHERE `production` <> '' AND s.`project_id` NOT NULL")
            : QStringLiteral("WHERE %1 AND `production` <> '' AND s.`project_id` NOT NULL").arg(clause.text());
        // Each take once, whatever its camera rows.
        return boundIdList(*this,
                           QStringLiteral("SELECT s.`pk` FROM %1 %2 GROUP BY s.`pk` ORDER BY %3")
                               .arg(joinedTableName(), condition, sortList),
                           clause.values());
    }
    // The project's "?" stands before the clause in the text, so its id has to come first in the
    // values.
    return boundIdList(*this,
                       QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = ? %2 %3")
                           .arg(myTableNameAndAlias(), andCondition(withoutAlias(clause.text())),
                                orderForTakesAlone(sortList)),
                       QVariantList{idForProjectNamed(projectName)} + clause.values());
}

// Gives one list per name, in the order of the names; a name given twice gets two lists. The
// statement is built once and only the project id changes between runs. No names still give one
// empty list, so the result has at least one entry.
QList<QList<qint64>> History::shotsForProjectsInArraySearchClauseSortBySortDirection(const QStringList& projectNames,
                                                                                     const SearchClause& clause,
                                                                                     const QString& field,
                                                                                     const QString& direction)
{
    if (projectNames.isEmpty())
        return {QList<qint64>()};
    const QString sql = QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = ? AND `pk` <> '' %2 %3")
                            .arg(myTableNameAndAlias(), andCondition(withoutAlias(clause.text())),
                                 orderForTakesAlone(buildSortStrForFieldSortDirection(field, direction)));
    QList<QList<qint64>> lists;
    for (const QString& name : projectNames)
        lists << boundIdList(*this, sql, QVariantList{idForProjectNamed(name)} + clause.values());
    return lists;
}

// Works in two steps: the matching takes yield their project ids, then the ids yield the titles.
// An empty project name is looked up like any other and does not mean all projects.
QStringList History::titlesForProjectSearchClause(const QString& projectName, const SearchClause& clause)
{
    const QString condition = clause.isEmpty()
        ? QStringLiteral("WHERE `project_id` IS NOT NULL")
        : QStringLiteral("WHERE %1 AND `project_id` IS NOT NULL").arg(withoutAlias(clause.text()));
    QVariantList projectIDs;
    if (isAllProjects(projectName)) {
        projectIDs = boundRows(*this,
                               QStringLiteral("SELECT `project_id` FROM %1 %2 GROUP BY `project_id`")
                                   .arg(myTableNameAndAlias(), condition),
                               clause.values(), ResultSingleColumnValues);
    } else {
        // Here the project condition follows the clause, so its id goes last in the values, the
        // reverse of the other methods.
        projectIDs = boundRows(*this,
                               QStringLiteral("SELECT `project_id` FROM %1 %2 AND `project_id` = ? GROUP BY `project_id`")
                                   .arg(myTableNameAndAlias(), condition),
                               clause.values() + QVariantList{idForProjectNamed(projectName)},
                               ResultSingleColumnValues);
    }
    if (projectIDs.isEmpty())
        return {};
    return boundTextList(*this,
                         QStringLiteral("SELECT `production` FROM `projects` WHERE `pk` IN %1 AND `production` <> '' "
                                        "AND `production` IS NOT NULL ORDER BY `production`")
                             .arg(QLatin1String(kBoundList)),
                         {boundListValue(projectIDs)});
}

// ---------------------------------------------------------------------------
// Counts and circle marks

qint64 History::countShotsForProjectInArraySearchClause(const QStringList& projectNames, const SearchClause& clause)
{
    // A project without takes stands in the joined source as one row
    // without a take: it counts none.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE p.`production` = ? AND s.`pk` IS NOT NULL %2")
                            .arg(joinedTableName(), andCondition(clause.text()));
    qint64 total = 0;
    for (const QString& name : projectNames)
        total += boundCount(*this, sql, QVariantList{name} + clause.values());
    return total;
}

qint64 History::countCircledShotsForProjectInArraySearchClause(const QStringList& projectNames,
                                                               const SearchClause& clause)
{
    // The added condition holds no "?", so the clause's values still fit the longer text.
    const QString circled =
        clause.isEmpty() ? QString(kCircledCondition) : QStringLiteral("%1 AND %2").arg(clause.text(), kCircledCondition);
    return countShotsForProjectInArraySearchClause(projectNames, SearchClause(circled, clause.values()));
}

// An empty clause marks every take of the named projects, while an empty list of names changes
// nothing. The values follow the text: the mark, the project id, then the clause's own.
void History::circleTakesForProjectInArraySearchClause(bool circle, const QStringList& projectNames,
                                                       const SearchClause& clause)
{
    // The UPDATE names its table without the alias.
    const QString sql = QStringLiteral("UPDATE `shots` SET `circledTake` = ? WHERE `project_id` = ? %1")
                            .arg(andCondition(withoutAlias(clause.text())));
    for (const QString& name : projectNames) {
        doQueryWithValuesAndFetchResultsAs(
            sql, QVariantList{integerFromBoolean(circle), idForProjectNamed(name)} + clause.values(),
            ResultSingleColumnValues);
    }
}

void History::circleTakesForIDsInArray(bool circle, const QVariantList& shotIDs)
{
    if (shotIDs.isEmpty())
        return;
    doQueryWithValuesAndFetchResultsAs(
        QStringLiteral("UPDATE `shots` SET `circledTake` = ? WHERE `pk` IN %1").arg(QLatin1String(kBoundList)),
        {integerFromBoolean(circle), boundListValue(shotIDs)}, ResultSingleColumnValues);
}
