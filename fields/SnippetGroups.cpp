/*
 * Keeps the snippet groups as rows of `snip_categories`, with one row at a time in the members.
 * nuInstance() or loadFieldMembers() fills the members and save() writes them, so the methods that
 * add groups in a loop overwrite whatever row was loaded before. The look-ups share the
 * connection's result list, which a later query replaces, so rows are used up or copied before the
 * next statement. Default snippets are read from a separate database and written through a
 * Snippets object on this object's own file.
 */
#include "SnippetGroups.h"

#include "SnippetTables.h"
#include "Snippets.h"
#include "VellDAO.h"

#include <memory>

namespace {

QString keyText(qint64 value)
{
    return QString::number(value);
}

QString esc(const QString& text)
{
    return VellActiveRecord::escape_str(text);
}

} // namespace

// The column order matters because loadFieldMembers() reads by position: pk is 0, userSort 1, name
// 2 and hexcolor 5. An older table is left as it is by IF NOT EXISTS and gets its missing columns
// in upgradeAllData().
QString SnippetGroups::createTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `snip_categories` (pk integer PRIMARY KEY AUTOINCREMENT UNIQUE, "
                          "userSort integer, name varchar(15), userEdit integer, hidden integer, hexcolor varchar(7))");
}

void SnippetGroups::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), createTableSql());
    setHasUserSortField(true);
    beginTransaction();
    addIndexToTableForFieldNamed(myTableName(), QStringLiteral("name"));
    endTransaction();
}

void SnippetGroups::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_name = QString(QLatin1String(""));
    m_userEdit = true;
    m_hidden = false;
    m_hexcolor = QString(QLatin1String(""));
}

void SnippetGroups::loadFieldMembers()
{
    const QVariantList row = currentRow();
    if (row.isEmpty()) {
        nuInstance();
        return;
    }
    // A table from before the flag and the colour has the new-row values there.
    m_name = stringAt(row, 2);
    m_userEdit = boolAt(row, 3);
    m_hidden = boolAt(row, 4);
    m_hexcolor = stringAt(row, 5);
}

void SnippetGroups::save()
{
    // A key of 0 or less marks a group that is not stored yet; it takes a new place number, while
    // a stored group keeps its own.
    if (pk() <= 0) {
        setPk(0);
        setUserSort(nextUserSort());
    }
    saveRowValues({QStringLiteral("userSort"), QStringLiteral("userEdit"), QStringLiteral("name"),
                   QStringLiteral("hexcolor"), QStringLiteral("hidden")},
                  {userSort(), integerFromBoolean(m_userEdit), m_name, m_hexcolor, integerFromBoolean(m_hidden)});
}

// ---- Lists and look-ups ------------------------------------------------------------------------

QStringList SnippetGroups::categoryNames()
{
    return SnippetTables::visibleGroupNames(*this);
}

QVariantList SnippetGroups::categoryIDsAndNames()
{
    const QString visible = SnippetTables::visibleCondition(*this);
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `name` FROM `%1` WHERE %2 ORDER BY `userSort`")
                                 .arg(myTableName(), visible),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

QStringList SnippetGroups::activeCategoryNames()
{
    if (!hasExistingTableNamed(QString::fromLatin1(Snippets::kTableName)))
        return {};
    const QString visible = SnippetTables::visibleCondition(*this);
    // Groups that share a name come out as one entry, placed by the lowest `userSort` among them:
    // two groups named Work at 4 and 1 are listed once, at 1. EXISTS only asks whether a snippet
    // is there, so a group with many snippets is not repeated.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT c.`name` FROM `%1` c WHERE %2 AND EXISTS (SELECT 1 FROM `%3` s "
                                            "WHERE s.`category_id` = c.`pk`) GROUP BY c.`name` ORDER BY MIN(c.`userSort`)")
                                 .arg(myTableName(), visible, QLatin1String(Snippets::kTableName)),
                             ResultSingleColumnValues);
    QStringList names;
    for (const QVariant& value : std::as_const(myDao()->theResults()))
        names << value.toString();
    return names;
}

qint64 SnippetGroups::idForGroupName(const QString& name)
{
    // The arg() call with several arguments fills the places in one pass, so a %1 inside a group
    // name stays plain text.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `name` = '%2'").arg(myTableName(), esc(name)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.size() == 1 ? results.first().toLongLong() : 0;
}

// Counts rows instead of asking idForGroupName(), which gives 0 for a name held twice and would
// make it look free.
bool SnippetGroups::hasGroupNamed(const QString& name)
{
    return countForQuery(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `name` = '%2'").arg(myTableName(), esc(name)))
        > 0;
}

// Unlike idForGroupName(), this answers for a name held twice: the row with the lowest key
// decides, even if its colour is empty and the other row has one.
std::optional<QString> SnippetGroups::hexColorForGroupName(const QString& name)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `hexcolor` FROM `%1` WHERE `name` = '%2' ORDER BY `pk` LIMIT 1")
                                 .arg(myTableName(), esc(name)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    if (results.isEmpty() || results.first().toString().isEmpty())
        return std::nullopt;
    return results.first().toString();
}

// ---- Changes -----------------------------------------------------------------------------------------

bool SnippetGroups::addSnippetGroupsFromString(const QString& text)
{
    const QString whole = text.trimmed();
    if (whole.isEmpty())
        return false;
    bool added = false;
    beginTransaction();
    // The check sees groups saved earlier in this transaction, so the lines Work, Work and Home
    // add two groups when neither name exists yet.
    for (const QString& rawLine : whole.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || hasGroupNamed(line))
            continue;
        nuInstance();
        m_name = line;
        save();
        added = added || pk() > 0;
    }
    // endTransaction() stands first so that it runs even when nothing was added; the other way
    // round, && would skip it and leave the transaction open.
    return endTransaction() && added;
}

QList<QStringList> SnippetGroups::defaultSnippetsOfGroupNamed(const QString& name)
{
    // A connection of its own, so the caller's loaded group and results are not disturbed.
    VellDAO defaults;
    if (!defaults.openDatabaseInBundle(QString::fromLatin1(VellDAO::kMainDatabaseName)))
        return {};
    defaults.doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `name` = '%2'").arg(QLatin1String(kTableName), esc(name)),
        ResultSingleColumnValues);
    if (defaults.theResults().size() != 1)
        return {};
    const qint64 groupID = defaults.theResults().first().toLongLong();
    defaults.doQueryAndFetchResultsAs(QStringLiteral("SELECT `abbrev`, `phrase` FROM `%1` WHERE `category_id` = '%2' "
                                                     "ORDER BY `phrase` ASC")
                                          .arg(QLatin1String(Snippets::kTableName), keyText(groupID)),
                                      ResultRowsAsArrays);
    QList<QStringList> pairs;
    for (const QVariant& row : std::as_const(defaults.theResults())) {
        const QVariantList cells = row.toList();
        pairs.append({cells.value(0).toString(), cells.value(1).toString()});
    }
    return pairs;
}

void SnippetGroups::importSnippetsForGroupNamesInArray(const QStringList& names)
{
    // The snippets go to this same file, whichever file this object is on.
    std::unique_ptr<Snippets> snippets;
    for (const QString& name : names) {
        if (hasGroupNamed(name))
            continue;
        nuInstance();
        m_name = name;
        // This method opens no transaction around the save, so the group is stored before the
        // second connection adds its snippets. SQLite lets one connection write at a time, and a
        // write transaction held open here would block the other.
        save();
        const qint64 groupID = pk();
        if (groupID <= 0)
            continue;
        const QList<QStringList> pairs = defaultSnippetsOfGroupNamed(name);
        if (pairs.isEmpty())
            continue;
        if (!snippets)
            snippets = VellActiveRecord::makeWithDatabasePath<Snippets>(myDatabasePath());
        snippets->beginTransaction();
        for (const QStringList& pair : pairs) {
            snippets->nuInstance();
            snippets->setCategory_id(groupID);
            snippets->setAbbrev(pair.value(0));
            snippets->setPhrase(pair.value(1));
            snippets->save();
        }
        snippets->endTransaction();
    }
}

void SnippetGroups::alphabetizeCategories()
{
    const QString visible = SnippetTables::visibleCondition(*this);
    // The column has no collation of its own, so SQLite compares bytes and Zebra comes before
    // apple.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE %2 ORDER BY `name` ASC").arg(myTableName(), visible),
        ResultSingleColumnValues);
    // A copy: the renumbering's own statements replace the results.
    const QVariantList keys = myDao()->theResults();
    rebuildUserSortsFromArray(keys);
}

void SnippetGroups::deleteRecord()
{
    deleteRecordWithIDVacuum(pk(), false);
}

void SnippetGroups::deleteRecordWithIDVacuum(qint64 pk, bool vacuumAfter)
{
    if (pk <= 0)
        return;
    // The one argument fills both places, so for key 7 the links with 7 in either column go.
    SnippetTables::deleteLinksWhere(
        *this, QStringLiteral("`triggerGroupID` = '%1' OR `targetGroupID` = '%1'").arg(keyText(pk)));
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `pk` = '%2'").arg(myTableName(), keyText(pk)));
    // SQLite refuses VACUUM inside a transaction, so vacuumAfter must be false while one is open.
    if (vacuumAfter)
        vacuum();
}

void SnippetGroups::deleteAll()
{
    SnippetTables::deleteAllLinks(*this);
    deleteAllFromTableNamedVacuum(myTableName(), true);
}

// ---- Upgrade ---------------------------------------------------------------------------------------------

bool SnippetGroups::needsDataUpgrade()
{
    return needToAddFields({QStringLiteral("hidden"), QStringLiteral("hexcolor")});
}

void SnippetGroups::upgradeAllData()
{
    // Added columns go to the end of the table, so this order puts hidden at 4 and hexcolor at 5,
    // where loadFieldMembers() reads them. The index below needs its column to exist already.
    addFields({{QStringLiteral("hidden"), QStringLiteral("integer")}, {QStringLiteral("hexcolor"), QStringLiteral("varchar(7)")}});
    beginTransaction();
    addIndexToTableForFieldNamed(myTableName(), QStringLiteral("hexcolor"));
    endTransaction();
    if (count() == 0) {
        importAllRecordsFromBundle();
        return;
    }
    // The group with key 1 keeps the flag it has; a NULL there still counts as visible in
    // visibleCondition().
    doQuery(QStringLiteral("UPDATE `%1` SET `hidden` = 0 WHERE `pk` <> 1").arg(myTableName()));
    doQuery(QStringLiteral("UPDATE `%1` SET `hexcolor` = '' WHERE `hexcolor` IS NULL").arg(myTableName()));
}
