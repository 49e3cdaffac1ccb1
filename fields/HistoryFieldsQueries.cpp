// Lists, switches and the sync text of the field catalogue.

#include "HistoryFields.h"

#include "VellDAO.h"

namespace {

// Caller text goes through here before it is placed between single quotes in a statement; numbers
// and the table name do not.
QString esc(const QString& text)
{
    return VellActiveRecord::escape_str(text);
}

// Rows of equal position keep one order in every list.
const QLatin1String kListOrder("ORDER BY `userSort` ASC, `pk` ASC");

// Turns the plugin flag into the argument of the key lists, so that script rows appear only while
// the flag is set.
HistoryFields::ScriptRows scriptRowsFor(bool hasScriptPlugin)
{
    return hasScriptPlugin ? HistoryFields::ScriptRows::Include : HistoryFields::ScriptRows::Exclude;
}

} // namespace

// Builds the row condition shared by the lists, the category names and the bulk switch. Context
// "k" with category "Sound" and enabled rows only gives "WHERE `guiname` = 'k' AND `enabled` = '1'
// AND `category` = 'Sound'".
QString HistoryFields::selectedRowsWhere(const QString& context, const QString& category, Rows rows, SoundRows sound,
                                         ScriptRows script) const
{
    QStringList parts{QStringLiteral("WHERE `guiname` = '%1'").arg(esc(context))};
    if (rows == Rows::EnabledOnly)
        parts << QStringLiteral("AND `enabled` = '1'");
    // The text is joined in with just a space, so it has to bring its own leading AND.
    const QString hidden = andWhereStrForContext(context);
    if (!hidden.isEmpty())
        parts << hidden;
    // An empty category means no restriction by category, not rows whose category is empty.
    if (!category.isEmpty())
        parts << QStringLiteral("AND `category` = '%1'").arg(esc(category));
    // In SQL a NULL category compared with <> gives NULL, which would drop the row. IFNULL turns
    // it into an empty text, so rows without a category stay in the list.
    if (sound == SoundRows::Exclude)
        parts << QStringLiteral("AND IFNULL(`category`, '') <> 'Sound'");
    if (script == ScriptRows::Exclude)
        parts << QStringLiteral("AND IFNULL(`category`, '') <> 'Script'");
    return parts.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------
// Key lists

QStringList HistoryFields::sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
    const QString& context, const QString& category, Rows rows, SoundRows sound, ScriptRows script)
{
    // All three values go in through one arg call. With chained calls, a "%3" inside a category
    // would be taken for a placeholder.
    return stringValues(QStringLiteral("SELECT `filename` FROM `%1` %2 %3")
                            .arg(myTableName(), selectedRowsWhere(context, category, rows, sound, script), kListOrder));
}

QStringList HistoryFields::sortedFilenamesArrayForContextEnabledOnly(const QString& context, Rows rows)
{
    // Sound rows are listed whatever the sound flag says; only the script rows depend on their
    // plugin flag here.
    return sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
        context, QString(), rows, SoundRows::Include, scriptRowsFor(m_hasScriptPlugin));
}

qint64 HistoryFields::countHistoryFieldsForContextEnabledOnly(const QString& context, Rows rows)
{
    // Counts the fetched keys, so the number agrees with the list for the same arguments,
    // including the rows hidden by the feature flags.
    return sortedFilenamesArrayForContextEnabledOnly(context, rows).size();
}

QStringList HistoryFields::sortedAllTabsArray()
{
    // The category "Tabs" already leaves out sound and script rows, so including both merely
    // avoids two needless conditions.
    return sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
        QStringLiteral("p"), QStringLiteral("Tabs"), Rows::All, SoundRows::Include, ScriptRows::Include);
}

QStringList HistoryFields::sortedEnabledTabsArray()
{
    return sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
        QStringLiteral("p"), QStringLiteral("Tabs"), Rows::EnabledOnly, SoundRows::Include, ScriptRows::Include);
}

// ---------------------------------------------------------------------------
// Row lists

QList<CatalogueEnableRow> HistoryFields::sortedArrayForContextCategory(const QString& context, const QString& category)
{
    // Returns before any query is run when no context is given.
    if (context.isEmpty())
        return {};
    // The column order is part of the contract with the loop below, which reads the switch at
    // index 0 and the key at index 1.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `enabled`, `filename` FROM `%1` %2 %3")
            .arg(myTableName(),
                 selectedRowsWhere(context, category, Rows::All, SoundRows::Include, ScriptRows::Include), kListOrder),
        ResultRowsAsArrays);
    QList<CatalogueEnableRow> rows;
    for (const QVariant& element : std::as_const(myDao()->theResults())) {
        const QVariantList row = element.toList();
        // Only the value 1 counts as switched on.
        rows << CatalogueEnableRow{integerAt(row, 0) == 1, stringAt(row, 1)};
    }
    return rows;
}

QList<CatalogueEnableRow> HistoryFields::sortedArrayForContext(const QString& context)
{
    return sortedArrayForContextCategory(context, QString());
}

QVariantList HistoryFields::sortedIDsArrayForContextCategory(const QString& context, const QString& category)
{
    if (context.isEmpty())
        return {};
    // Uses the same condition and order as sortedArrayForContextCategory, so index i refers to the
    // same row in both lists.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` %2 %3")
            .arg(myTableName(),
                 selectedRowsWhere(context, category, Rows::All, SoundRows::Include, ScriptRows::Include), kListOrder),
        ResultSingleColumnValues);
    return myDao()->theResults();
}

QList<KeywordFieldRow> HistoryFields::sortedKeywordsWithCategories()
{
    // Built without selectedRowsWhere: the plugin flags have no say here, and enabled keyword rows
    // of the sound and script categories are included.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `filename`, `category` FROM `%1` WHERE `guiname` = 'k' "
                                            "AND `enabled` = '1' %2")
                                 .arg(myTableName(), kListOrder),
                             ResultRowsAsArrays);
    QList<KeywordFieldRow> rows;
    for (const QVariant& element : std::as_const(myDao()->theResults())) {
        const QVariantList row = element.toList();
        rows << KeywordFieldRow{stringAt(row, 0), stringAt(row, 1)};
    }
    return rows;
}

QStringList HistoryFields::categoryNamesForContextIncludeSoundIncludeScriptSortDescending(const QString& context,
                                                                                          SoundRows sound,
                                                                                          ScriptRows script,
                                                                                          bool descending)
{
    // Categories are sorted by name, not by the position of their rows. A category is listed even
    // if all its rows are switched off.
    return stringValues(QStringLiteral("SELECT DISTINCT `category` FROM `%1` %2 ORDER BY `category` %3")
                            .arg(myTableName(), selectedRowsWhere(context, QString(), Rows::All, sound, script),
                                 descending ? QStringLiteral("DESC") : QStringLiteral("ASC")));
}

QStringList HistoryFields::categoryNamesForContextIncludeSoundIncludeScript(const QString& context, SoundRows sound,
                                                                            ScriptRows script)
{
    return categoryNamesForContextIncludeSoundIncludeScriptSortDescending(context, sound, script, false);
}

// ---------------------------------------------------------------------------
// Switches

bool HistoryFields::isEnabledFieldName(const QString& key)
{
    if (key.isEmpty())
        return false;
    // Should a key occur more than once, the row with the lowest `pk` decides.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `enabled` FROM `%1` WHERE `filename` = '%2' ORDER BY `pk` ASC LIMIT 1")
                                 .arg(myTableName(), esc(key)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    // A key without a row counts as switched off.
    return !results.isEmpty() && results.first().toLongLong() == 1;
}

bool HistoryFields::areAllEnabledForContextCategoryIncludeSoundIncludeScript(const QString& context,
                                                                             const QString& category, SoundRows sound,
                                                                             ScriptRows script)
{
    // DISTINCT reduces the rows to their different switch values. Switches 1, 1, 0 give two values
    // and so false; 1, 1 give the single value 1 and so true. A selection without rows gives no
    // value and is false as well.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT DISTINCT `enabled` FROM `%1` %2")
                                 .arg(myTableName(), selectedRowsWhere(context, category, Rows::All, sound, script)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.size() == 1 && results.first().toLongLong() == 1;
}

void HistoryFields::enableForFilename(bool enable, const QString& key)
{
    // Changes every row with this key, duplicates included, and does nothing when there is none.
    doQuery(QStringLiteral("UPDATE `%1` SET `enabled` = '%2' WHERE `filename` = '%3'")
                .arg(myTableName(), stringFromBoolean(enable), esc(key)));
}

void HistoryFields::enableForAllRecordsInContextCategory(bool enable, const QString& context, const QString& category)
{
    // The condition includes the feature-flag part, so hidden tab rows keep their switch. It
    // starts with a complete WHERE term, which lets a further AND be appended.
    QString condition = selectedRowsWhere(context, category, Rows::All, SoundRows::Include, ScriptRows::Include);
    // The settings tab can never be switched off with the other tabs.
    if (!enable && category.toLower() == QLatin1String("tabs"))
        condition += QStringLiteral(" AND `filename` <> 'p_Settings'");
    doQuery(QStringLiteral("UPDATE `%1` SET `enabled` = '%2' %3").arg(myTableName(), stringFromBoolean(enable), condition));
}

void HistoryFields::enableForAllRecordsInContext(bool enable, const QString& context)
{
    enableForAllRecordsInContextCategory(enable, context, QString());
}

// ---------------------------------------------------------------------------
// Positions, copies and the sync text

void HistoryFields::rebuildUserSortsFromFilenamesArray(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    // One transaction holds the whole renumbering, so the positions are written together.
    beginTransaction();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A skipped entry still uses up its index: "k_Scene", "", "k_Take" become positions 0 and
        // 2. Keys that are not in the list keep their old position, and a key listed twice ends
        // with the later index.
        if (keys.at(i).isEmpty())
            continue;
        doQuery(QStringLiteral("UPDATE `%1` SET `userSort` = '%2' WHERE `filename` = '%3'")
                    .arg(myTableName(), QString::number(i), esc(keys.at(i))));
    }
    endTransaction();
}

void HistoryFields::copyValuesForContextToContext(const QString& fromContext, const QString& toContext)
{
    if (fromContext.isEmpty() || toContext.isEmpty())
        return;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `filename`, `userSort`, `enabled` FROM `%1` WHERE `guiname` = '%2' %3")
                                 .arg(myTableName(), esc(fromContext), kListOrder),
                             ResultRowsAsArrays);
    // The rows are held in a list of their own, so the loop does not depend on what the updates
    // leave in the DAO.
    const QVariantList rows = myDao()->theResults();
    beginTransaction();
    for (const QVariant& element : rows) {
        const QVariantList row = element.toList();
        // Swaps the context and keeps the field name: "k_Scene" copied to context "p" addresses
        // "p_Scene". Only existing target rows are changed; a field missing from the target
        // context is not added.
        const QString target = toContext + QLatin1Char('_') + stringAt(row, 0).mid(2);
        doQuery(QStringLiteral("UPDATE `%1` SET `userSort` = '%2', `enabled` = '%3' WHERE `filename` = '%4'")
                    .arg(myTableName(), QString::number(integerAt(row, 1)), QString::number(integerAt(row, 2)),
                         esc(target)));
    }
    endTransaction();
}

// Writes each row as its switch digit followed by its key, separated by bars, as in
// "1k_Scene|0k_Take". The order of the entries carries the positions, and
// saveSyncFieldsFromWiFiDataStr reads the same form.
QString HistoryFields::creditFieldsDataStrForContext(const QString& context)
{
    QStringList entries;
    for (const CatalogueEnableRow& row : sortedArrayForContext(context))
        entries << (row.enabled ? QStringLiteral("1") : QStringLiteral("0")) + row.filename;
    return entries.join(QLatin1Char('|'));
}

void HistoryFields::saveSyncFieldsFromWiFiDataStr(const QString& text)
{
    if (text.isEmpty())
        return;
    // Cuts off the first entry's switch digit; the next line removes the digits that follow a bar.
    // "1k_Scene|0k_Take" becomes "k_Scene|k_Take". This relies on keys beginning with their
    // context letter, not with a digit.
    QString keyText = text.mid(1);
    keyText.replace(QLatin1String("|0"), QLatin1String("|")).replace(QLatin1String("|1"), QLatin1String("|"));
    const QStringList keys = keyText.split(QLatin1Char('|'));
    rebuildUserSortsFromFilenamesArray(keys);
    // The original text is split again because the digits are gone from the key list. Piece i and
    // key i belong to the same entry as long as the text begins with a digit.
    const QStringList pieces = text.split(QLatin1Char('|'));
    // The second bound covers a text that begins with a bar: cutting its first character removes a
    // separator and leaves one key fewer than pieces. A piece that does not begin with "1"
    // switches its row off.
    for (qsizetype i = 0; i < pieces.size() && i < keys.size(); ++i)
        enableForFilename(pieces.at(i).startsWith(QLatin1Char('1')), keys.at(i));
}
