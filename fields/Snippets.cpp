/*
 * Stores the snippets of `snips`, each tied to a group by `category_id`, with one row at a time in
 * the members: open() or nuInstance() fills them and save() writes them. Callers mostly name a
 * group by its kind, which categoryIDforKind() turns into a key, or into 0 when there is no single
 * match. The look-ups share the connection's result list, which a later query replaces. Upgrading
 * an empty table also brings in default and old user-made snippets, and the groups should be in
 * place before that.
 */
#include "Snippets.h"

#include "SnippetTables.h"
#include "SnippetsLegacy.h"
#include "VellDAO.h"

#include "Log.h"

namespace {

QString keyText(qint64 value)
{
    return QString::number(value);
}

QString esc(const QString& text)
{
    return VellActiveRecord::escape_str(text);
}

// Columns that later layouts added; the upgrade adds them to older tables.
const QList<QStringList> kLaterColumns = {
    {QStringLiteral("hexcolor"), QStringLiteral("varchar(7)")},
    {QStringLiteral("preroll"), QStringLiteral("double")},
    {QStringLiteral("stopafter"), QStringLiteral("double")},
};

// Spaces and tabs only: a carriage return stays part of its line.
QString trimmedOfSpacesAndTabs(const QString& line)
{
    // `end` is one past the last kept character, so a line of blanks gives an empty text. When a
    // line ends in a space and a carriage return, both stay, because the return stops the second
    // loop.
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlank(line.at(start)))
        ++start;
    while (end > start && isBlank(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

} // namespace

// Column names and order texts from callers are compared with this list before they enter a
// statement, so a new column has to be added here before callers can name it.
const QStringList& Snippets::columnNames()
{
    static const QStringList names = {
        QStringLiteral("pk"),     QStringLiteral("userSort"), QStringLiteral("category_id"),
        QStringLiteral("abbrev"), QStringLiteral("phrase"),   QStringLiteral("userEdit"),
        QStringLiteral("hexcolor"), QStringLiteral("preroll"), QStringLiteral("stopafter"),
    };
    return names;
}

// loadFieldMembers() reads by position, so this order has to stay. The last three columns stand at
// 6 to 8, the same places they get when the upgrade appends them to an older table.
QString Snippets::createTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `snips` (pk integer PRIMARY KEY AUTOINCREMENT UNIQUE, "
                          "userSort integer, category_id integer, abbrev varchar(15), phrase text, userEdit integer, "
                          "hexcolor varchar(7), preroll double, stopafter double)");
}

void Snippets::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), createTableSql());
    setHasUserSortField(true);
    beginTransaction();
    for (const char* column : {"category_id", "phrase", "userSort"})
        addIndexToTableForFieldNamed(myTableName(), QString::fromLatin1(column));
    endTransaction();
}

void Snippets::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_category_id = 0;
    m_abbrev = QString(QLatin1String(""));
    m_phrase = QString(QLatin1String(""));
    m_userEdit = true;
    m_hexcolor = QString(QLatin1String(""));
    m_preroll = 0;
    m_stopafter = 0;
    m_kind = QString(QLatin1String(""));
}

void Snippets::loadFieldMembers()
{
    const QVariantList row = currentRow();
    if (row.isEmpty()) {
        nuInstance();
        return;
    }
    m_category_id = integerAt(row, 2);
    m_abbrev = stringAt(row, 3);
    m_phrase = stringAt(row, 4);
    m_userEdit = boolAt(row, 5);
    // A row of an older, shorter table has the new-row values here, never
    // those of the row loaded before it.
    m_hexcolor = stringAt(row, 6);
    m_preroll = doubleAt(row, 7);
    m_stopafter = doubleAt(row, 8);
}

void Snippets::save()
{
    // A key of 0 or less means the snippet is not stored yet, so it takes a new place number; a
    // stored one keeps its own.
    if (pk() <= 0) {
        setPk(0);
        setUserSort(nextUserSort());
    }
    saveRowValues({QStringLiteral("userSort"), QStringLiteral("userEdit"), QStringLiteral("category_id"),
                   QStringLiteral("abbrev"), QStringLiteral("phrase"), QStringLiteral("hexcolor"),
                   QStringLiteral("preroll"), QStringLiteral("stopafter")},
                  {userSort(), integerFromBoolean(m_userEdit), m_category_id, m_abbrev, m_phrase, m_hexcolor, m_preroll,
                   m_stopafter});
}

// ---- Look-ups -------------------------------------------------------------------------------

QString Snippets::phraseConditionForKind(const QString& kind)
{
    QString condition = QStringLiteral("WHERE `phrase` <> '' AND `phrase` IS NOT NULL");
    // An empty kind selects from all groups. A kind that fits no group, or more than one, gives
    // `category_id` = '0', which leaves just the snippets filed under no group. The quoted number
    // still matches, as SQLite converts it for an integer column.
    if (!kind.isEmpty())
        condition += QStringLiteral(" AND `category_id` = '%1'").arg(keyText(categoryIDforKind(kind)));
    return condition;
}

QString Snippets::snippetForAbbreviation(const QString& abbreviation)
{
    // Snippets without an abbreviation hold an empty one, so an empty search would otherwise
    // return the first of those.
    if (abbreviation.isEmpty())
        return QString(QLatin1String(""));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `phrase` FROM `%1` WHERE `abbrev` = '%2' COLLATE NOCASE "
                                            "ORDER BY `pk` LIMIT 1")
                                 .arg(myTableName(), esc(abbreviation)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? QString(QLatin1String("")) : results.first().toString();
}

QVariantList Snippets::snippetsArrayForKindSortBy(const QString& kind, const QString& sortBy)
{
    // The order text goes into the statement as it stands, without quotes, so it is checked first.
    if (!SnippetTables::isKnownOrderText(sortBy, columnNames()))
        return {};
    // phraseConditionForKind() may query the groups itself; as an argument it has finished before
    // this query fills the results.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `abbrev`, `phrase` FROM `%1` %2 ORDER BY %3")
                                 .arg(myTableName(), phraseConditionForKind(kind), sortBy),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

QVariantList Snippets::snippetsArrayForKind(const QString& kind)
{
    return snippetsArrayForKindSortBy(kind, QStringLiteral("pk"));
}

QVariantList Snippets::vividodInippetsArrayForKind(const QString& kind)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `phrase`, `hexcolor`, `preroll`, `stopafter` FROM `%1` %2 "
                                            "ORDER BY `userSort`")
                                 .arg(myTableName(), phraseConditionForKind(kind)),
                             ResultRowsAsDictionaries);
    return myDao()->theResults();
}

QVariantList Snippets::dataForFieldNamedKindSortBy(const QString& column, const QString& kind, const QString& sortBy)
{
    if (!columnNames().contains(column)) {
        VELL_LOG(QStringLiteral("ERROR: unknown column '%1'").arg(column));
        return {};
    }
    if (!SnippetTables::isKnownOrderText(sortBy, columnNames()))
        return {};
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `%1` FROM `%2` %3 ORDER BY %4")
                                 .arg(column, myTableName(), phraseConditionForKind(kind), sortBy),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}

QVariantList Snippets::idsForKindSortBy(const QString& kind, const QString& sortBy)
{
    return dataForFieldNamedKindSortBy(QStringLiteral("pk"), kind, sortBy);
}

QVariantList Snippets::snippetPhrasesForKindSortBy(const QString& kind, const QString& sortBy)
{
    return dataForFieldNamedKindSortBy(QStringLiteral("phrase"), kind, sortBy);
}

qint64 Snippets::countSnippetsOfKind(const QString& kind)
{
    // Uses the shared phrase condition, so snippets with an empty phrase are not counted.
    return idsForKindSortBy(kind, QStringLiteral("pk")).size();
}

// The phrase has to match exactly, letter case included. 0 can stand for not found because
// AUTOINCREMENT keys start at 1.
qint64 Snippets::idForSnippetWithGroupID(const QString& phrase, qint64 groupID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `category_id` = '%2' AND `phrase` = '%3' "
                                            "ORDER BY `pk` LIMIT 1")
                                 .arg(myTableName(), keyText(groupID), esc(phrase)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? 0 : results.first().toLongLong();
}

// ---- Groups -----------------------------------------------------------------------------------

qint64 Snippets::categoryIDforKind(const QString& kind)
{
    // Compared here rather than by the database's lower(), which folds only
    // ASCII letters.
    const QString wanted = kind.toLower();
    qint64 found = 0;
    int matches = 0;
    // Goes on after a hit, and through hidden groups too: with groups Mail and mail, the kind MAIL
    // has two matches and gives 0 rather than either key.
    for (const auto& [key, name] : SnippetTables::groups(*this)) {
        if (name.toLower() == wanted) {
            found = key;
            ++matches;
        }
    }
    return matches == 1 ? found : 0;
}

QString Snippets::categoryNameForID(qint64 groupID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `name` FROM `%1` WHERE `pk` = '%2' LIMIT 1")
                                 .arg(QLatin1String(SnippetTables::kGroupsTable), keyText(groupID)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? QString(QLatin1String("")) : results.first().toString();
}

QStringList Snippets::categoryNames()
{
    return SnippetTables::visibleGroupNames(*this);
}

// The index is compared with the stored `userSort`, not with a place in the list: if the groups
// have 0 and 2, index 1 finds nothing. Hidden groups are found as well.
QString Snippets::snippetKindStrForIndex(qint64 index)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `name` FROM `%1` WHERE `userSort` = '%2' ORDER BY `pk` LIMIT 1")
                                 .arg(QLatin1String(SnippetTables::kGroupsTable), keyText(index)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? QString(QLatin1String("")) : results.first().toString();
}

QString Snippets::snippetKindGUIstrForIndex(qint64 index)
{
    return snippetKindStrForIndex(index);
}

QString Snippets::snippetKindGUIstrForCatID(qint64 groupID)
{
    return categoryNameForID(groupID);
}

// Gives the name as stored, for instance Mail for MAIL. Unlike categoryIDforKind(), it takes the
// first of several matches, the one with the lowest key.
QString Snippets::snippetKindGUIstrForKind(const QString& kind)
{
    const QString wanted = kind.toLower();
    for (const auto& [key, name] : SnippetTables::groups(*this)) {
        if (name.toLower() == wanted)
            return name;
    }
    return QString(QLatin1String(""));
}

// Letter case counts here, unlike in categoryIDforKind(). A missing group and one without a colour
// both give the empty text.
QString Snippets::hexColorForGroupKind(const QString& kind)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `hexcolor` FROM `%1` WHERE `name` = '%2' ORDER BY `pk` LIMIT 1")
                                 .arg(QLatin1String(SnippetTables::kGroupsTable), esc(kind)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.isEmpty() ? QString(QLatin1String("")) : results.first().toString();
}

// ---- Changes ------------------------------------------------------------------------------------

bool Snippets::addSnippetsFromStringToCategoryNamed(const QString& text, const QString& kind)
{
    const qint64 groupID = categoryIDforKind(kind);
    if (groupID == 0)
        return false;
    bool added = false;
    beginTransaction();
    // The look-up below sees rows saved earlier in this transaction, so a phrase given twice in
    // the text is stored once.
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = trimmedOfSpacesAndTabs(rawLine);
        if (line.isEmpty() || idForSnippetWithGroupID(line, groupID) != 0)
            continue;
        nuInstance();
        m_category_id = groupID;
        m_phrase = line;
        save();
        added = added || pk() > 0;
    }
    // endTransaction() comes first so that it runs even when no line was added.
    return endTransaction() && added;
}

void Snippets::alphabetizeSnippetsForKind(const QString& kind)
{
    // SQLite compares the phrases by bytes, so capitals come before small letters. Rows with an
    // empty phrase are numbered too, although the lists leave them out.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `category_id` = '%2' ORDER BY `phrase`")
                                 .arg(myTableName(), keyText(categoryIDforKind(kind))),
                             ResultSingleColumnValues);
    // A copy: the renumbering's own statements replace the results.
    const QVariantList keys = myDao()->theResults();
    rebuildUserSortsFromArray(keys);
}

void Snippets::alphabetizeSnippetsForKindIndex(qint64 index)
{
    alphabetizeSnippetsForKind(snippetKindStrForIndex(index));
}

void Snippets::saveStringForFieldNamedKind(const QString& text, const QString& column, const QString& kind)
{
    if (column.isEmpty() || kind.isEmpty())
        return;
    // The key is not a value to set group-wide.
    if (column == QLatin1String("pk") || !columnNames().contains(column)) {
        VELL_LOG(QStringLiteral("ERROR: unknown column '%1'").arg(column));
        return;
    }
    const qint64 groupID = categoryIDforKind(kind);
    if (groupID == 0)
        return;
    // Changes the table directly, so a snippet that is already loaded keeps its old members until
    // it is opened again. The value is quoted text for each column; SQLite stores it as a number
    // where the column is numeric and the text reads as one.
    doQuery(QStringLiteral("UPDATE `%1` SET `%2` = '%3' WHERE `category_id` = '%4'")
                .arg(myTableName(), column, esc(text), keyText(groupID)));
}

void Snippets::deleteRecord()
{
    deleteRecordWithIDVacuum(pk(), false);
}

void Snippets::deleteRecordWithIDVacuum(qint64 pk, bool vacuumAfter)
{
    if (pk <= 0)
        return;
    SnippetTables::deleteLinksWhere(
        *this, QStringLiteral("`triggerSnippetID` = '%1' OR `targetSnippetID` = '%1'").arg(keyText(pk)));
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `pk` = '%2'").arg(myTableName(), keyText(pk)));
    if (vacuumAfter)
        vacuum();
}

void Snippets::deleteAllOfKind(const QString& kind)
{
    const qint64 groupID = categoryIDforKind(kind);
    // Key 0 would match the snippets that belong to no group, so an unknown or ambiguous kind
    // deletes nothing.
    if (groupID == 0)
        return;
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `category_id` = '%2'").arg(myTableName(), keyText(groupID)));
    SnippetTables::deleteLinksWhere(
        *this, QStringLiteral("`triggerGroupID` = '%1' OR `targetGroupID` = '%1'").arg(keyText(groupID)));
}

void Snippets::deleteAll()
{
    SnippetTables::deleteAllLinks(*this);
    deleteAllFromTableNamedVacuum(myTableName(), true);
}

// ---- Upgrade ------------------------------------------------------------------------------------

bool Snippets::needsDataUpgrade()
{
    // Has to name the same columns as kLaterColumns, or a table that lacks a newer one would not
    // be picked for the upgrade.
    return needToAddFields({QStringLiteral("hexcolor"), QStringLiteral("preroll"), QStringLiteral("stopafter")});
}

void Snippets::upgradeAllData()
{
    // Columns come before their indexes, and the updates after that replace the NULLs that adding
    // a column leaves in existing rows.
    addFields(kLaterColumns);
    beginTransaction();
    for (const char* column : {"hexcolor", "preroll", "stopafter"})
        addIndexToTableForFieldNamed(myTableName(), QString::fromLatin1(column));
    endTransaction();
    doQuery(QStringLiteral("UPDATE `%1` SET `abbrev` = '' WHERE `abbrev` IS NULL").arg(myTableName()));
    doQuery(QStringLiteral("UPDATE `%1` SET `hexcolor` = '' WHERE `hexcolor` IS NULL").arg(myTableName()));
    doQuery(QStringLiteral("UPDATE `%1` SET `preroll` = 0 WHERE `preroll` IS NULL").arg(myTableName()));
    doQuery(QStringLiteral("UPDATE `%1` SET `stopafter` = 0 WHERE `stopafter` IS NULL").arg(myTableName()));
    // A table that already holds snippets stops here. An empty one gets the defaults first and the
    // old snippets second, so migrateLegacySnippets() can find a default with the same phrase and
    // update it instead of adding a double.
    if (count() != 0)
        return;
    importAllRecordsFromBundle();
    if (hasExistingTableNamed(QString::fromLatin1(SnippetsLegacy::kTableName)))
        migrateLegacySnippets();
}

void Snippets::migrateLegacySnippets()
{
    struct LegacySnippet {
        QString kind;
        QString abbrev;
        QString phrase;
    };
    // Read on a connection of its own to this same file (never another
    // one), closed before the writes start.
    QList<LegacySnippet> userMade;
    {
        auto legacy = VellActiveRecord::makeWithDatabasePath<SnippetsLegacy>(myDatabasePath());
        for (const QVariant& key : legacy->idsOfUserEditedRecords()) {
            // Each open() replaces the loaded row, so the values are copied out; a key that loads
            // no row is passed over.
            legacy->open(key.toLongLong());
            if (legacy->pk() > 0)
                userMade.append({legacy->kind(), legacy->abbrev(), legacy->phrase()});
        }
    }
    // The user's snippets land and the old table goes in one step: a failure
    // keeps the old table for the next attempt.
    beginTransaction();
    for (const LegacySnippet& old : std::as_const(userMade)) {
        // replace() changes the string it is called on, hence the copy. An old kind movement is
        // looked up as motion. When no single group fits, the key is 0 and the snippet is stored
        // under no group.
        const qint64 groupID = categoryIDforKind(QString(old.kind).replace(QLatin1String("movement"), QLatin1String("motion")));
        const qint64 existing = idForSnippetWithGroupID(old.phrase, groupID);
        if (existing != 0) {
            open(existing);
            // With the same abbreviation the row stays untouched, its userEdit flag included.
            // Otherwise save() updates it under its own key and place. Two old snippets with the
            // same group and phrase therefore end as one row with the later abbreviation.
            if (m_abbrev == old.abbrev)
                continue;
            m_abbrev = old.abbrev;
            m_userEdit = true;
        } else {
            nuInstance();
            m_category_id = groupID;
            m_abbrev = old.abbrev;
            m_phrase = old.phrase;
            m_userEdit = true;
        }
        save();
    }
    // SQLite can roll back a dropped table like other changes, so the drop can share the
    // transaction with the inserts.
    deleteTableNamed(QStringLiteral("`%1`").arg(QLatin1String(SnippetsLegacy::kTableName)));
    if (!endTransaction())
        VELL_LOG(QStringLiteral("the old snippets were not moved; they stay for the next upgrade"));
}
