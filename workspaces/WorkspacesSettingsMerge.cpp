// Merging settings tables of a workspace file into the main database: rows
// new by their key are added, rows the main database has stay as they are.

#include "Workspaces.h"

#include "Log.h"
#include "VellDAO.h"

namespace {

// Copies rows from an attached workspace file into `main` by key, leaving out rows whose key
// `main` already has. The generic merge turns the keys found in `main` into a NOT IN condition and
// copies the rest with one INSERT ... SELECT; themes go through it. Snippets and filename styles
// have child rows that point to a parent by pk, so they run inside inOneTransactionWithFileNamed
// and give each child the pk its parent has in `main`. Throughout, the SQL alias `w` stands for
// the file's table, and query results are copied from the DAO before the next query runs.
const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);
const QString kMain = QStringLiteral("main");

QString joinedWithPrefix(const QStringList& quotedColumns, const QString& prefix)
{
    QStringList items;
    for (const QString& column : quotedColumns)
        items << prefix + column;
    return items.join(QStringLiteral(", "));
}

} // namespace

// ---------------------------------------------------------------------------
// Helpers

QString Workspaces::backtickedFieldNamesStrWithPkForTableNamed(WithPk withPk, const QString& table)
{
    QStringList columns;
    for (const QString& column : fieldNamesArrayForTableNamed(table)) {
        if (withPk == WithPk::Yes || column.compare(QLatin1String("pk"), Qt::CaseInsensitive) != 0)
            columns << quotedIdentifier(column);
    }
    // The leading space lets the text follow an SQL keyword directly; with no columns left the
    // result is that single space.
    return QLatin1Char(' ') + columns.join(QStringLiteral(", "));
}

QString Workspaces::whereStrToExcludeDataFromKeyFieldFromMergeTableTableNamed(Exclude exclude, const QString& keyColumn,
                                                                              const QString& table)
{
    // GROUP BY returns each key value once, however many rows share it.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT %1 FROM `main`.%2 GROUP BY %1")
                                 .arg(quotedIdentifier(keyColumn), quotedIdentifier(table)),
                             ResultSingleColumnValues);
    const QVariantList keys = myDao()->theResults();
    // With no keys in `main` there is no condition, so the caller's SELECT takes every row of the
    // file. That suits Exclude::Yes. For Exclude::No, mergeExistingSnippetGroups drops the surplus
    // groups itself, because it finds no local pk for them.
    if (keys.isEmpty())
        return QString();
    // The caller has to name the file's table `w`. The values go in through one multi-argument
    // arg() call, which does not scan inserted text again, so a key containing "%1" stays as it
    // is.
    return QStringLiteral("WHERE w.%1 %2 IN (%3)")
        .arg(quotedIdentifier(keyColumn), exclude == Exclude::Yes ? QStringLiteral("NOT") : QString(),
             quoteDelimitedStringForComponentsInArray(keys));
}

// The columns a merge copies: those the file's table has too, without the
// ones the merge sets itself; each quoted.
static QStringList mergedColumns(Workspaces& workspaces, const QString& table, const QStringList& setByMerge)
{
    QStringList columns;
    // `pk` is left out so that `main` gives each copied row a key of its own and the file's keys
    // cannot collide with existing ones. The names in setByMerge are compared case-sensitively, so
    // they must be spelled as in the tables.
    for (const QString& column : workspaces.commonColumnsForTable(table, kAlias, kMain)) {
        if (column.compare(QLatin1String("pk"), Qt::CaseInsensitive) != 0 && !setByMerge.contains(column))
            columns << Workspaces::quotedIdentifier(column);
    }
    return columns;
}

// ---------------------------------------------------------------------------
// Generic merge by key, themes and lenses

void Workspaces::mergeDataFromDBTableNameKeyFieldName(const QString& fileName, const QString& table,
                                                      const QString& keyColumn)
{
    // A failed attach ends the merge unless the attachment is locked; in that case the work goes
    // on with what the alias already refers to.
    if (!attachDatabaseWithFilename(fileName) && !isAttachmentLocked())
        return;
    if (!hasTableInBothSchemas(table)) {
        // Once past the attach check, each way out of this method has to detach the alias, this
        // early one included.
        detachExternalDatabaseAlias(kAlias);
        return;
    }
    const QString condition = whereStrToExcludeDataFromKeyFieldFromMergeTableTableNamed(Exclude::Yes, keyColumn, table);
    const QStringList columns = mergedColumns(*this, table, {});
    // An empty column list would make the INSERT invalid SQL.
    if (!columns.isEmpty()) {
        // Both lists come from the same `columns`, so names and values stay in step: columns a and
        // b give "a, b" on the left and "w.a, w.b" on the right.
        doQuery(QStringLiteral("INSERT INTO `main`.%1 (%2) SELECT %3 FROM `%4`.%1 w %5")
                    .arg(quotedIdentifier(table), columns.join(QStringLiteral(", ")), joinedWithPrefix(columns, QStringLiteral("w.")),
                         kAlias, condition));
    }
    detachExternalDatabaseAlias(kAlias);
}

void Workspaces::mergeThemesFromDB(const QString& fileName)
{
    // A theme is recognised by `themeName` alone, so a file theme with a known name is skipped
    // even if its other columns differ.
    mergeDataFromDBTableNameKeyFieldName(fileName, QStringLiteral("themes"), QStringLiteral("themeName"));
}

void Workspaces::mergeLensesFromDB(const QString& fileName)
{
    // Lens presets are not kept in this application's database.
    Q_UNUSED(fileName);
}

// ---------------------------------------------------------------------------
// Snippets

void Workspaces::mergeSnippetsFromDB(const QString& fileName)
{
    inOneTransactionWithFileNamed(fileName, [this] {
        mergeExistingSnippetGroups();
        mergeNewSnippetGroups();
    });
}

// Gives 0 when no group has the name, since value(0) of an empty list is an invalid QVariant;
// callers treat 0 as absent. The table text goes into the statement unchanged, so it must arrive
// already quoted and with its schema, while the name is escaped here.
qint64 Workspaces::pkForSnippetGroupNamedFromTableNamed(const QString& groupName, const QString& table)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 WHERE `name` = '%2' LIMIT 1")
                                 .arg(table, escape_str(groupName)),
                             ResultSingleColumnValues);
    return myDao()->theResults().value(0).toLongLong();
}

void Workspaces::mergeExistingSnippetGroups()
{
    if (!hasTableInBothSchemas(QStringLiteral("snip_categories")) || !hasTableInBothSchemas(QStringLiteral("snips")))
        return;
    // Exclude::No turns the condition round: it keeps the file's groups whose name `main` also
    // has.
    const QString condition =
        whereStrToExcludeDataFromKeyFieldFromMergeTableTableNamed(Exclude::No, QStringLiteral("name"),
                                                                  QStringLiteral("snip_categories"));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `name` FROM `%1`.`snip_categories` w %2").arg(kAlias, condition),
                             ResultRowsAsArrays);
    const QVariantList groups = myDao()->theResults();
    // The INSERT below supplies `category_id` and `userSort` itself, so they must not be among the
    // copied columns.
    const QStringList columns = mergedColumns(*this, QStringLiteral("snips"),
                                              {QStringLiteral("category_id"), QStringLiteral("userSort")});
    for (const QVariant& value : groups) {
        const QVariantList group = value.toList();
        const qint64 fileGroup = group.value(0).toLongLong();
        const qint64 localGroup =
            pkForSnippetGroupNamedFromTableNamed(group.value(1).toString(), QStringLiteral("`main`.`snip_categories`"));
        // Covers a file row without a usable pk and a name with no group in `main`.
        if (fileGroup <= 0 || localGroup <= 0)
            continue;
        // A phrase the local group has already is not added twice.
        QString where = QStringLiteral("WHERE w.`category_id` = '%1'").arg(fileGroup);
        // NULL phrases stay out of the list because a NULL inside NOT IN keeps the test from ever
        // being true. Empty ones stay out too, so an empty phrase does not count as a duplicate.
        // If nothing is left, the phrase condition is omitted.
        doQueryAndFetchResultsAs(QStringLiteral("SELECT `phrase` FROM `main`.`snips` WHERE `category_id` = '%1' AND "
                                                "`phrase` <> '' AND `phrase` IS NOT NULL")
                                     .arg(localGroup),
                                 ResultSingleColumnValues);
        const QVariantList phrases = myDao()->theResults();
        if (!phrases.isEmpty())
            where += QStringLiteral(" AND w.`phrase` NOT IN (%1)").arg(quoteDelimitedStringForComponentsInArray(phrases));
        // Merged snippets sort after the group's own.
        const QString more = columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", "));
        const QString moreValues =
            columns.isEmpty() ? QString() : QStringLiteral(", ") + joinedWithPrefix(columns, QStringLiteral("w."));
        // If the file's group 7 has the same name as local group 3, rows with `category_id` 7 are
        // read and written with `category_id` 3.
        doQuery(QStringLiteral("INSERT INTO `main`.`snips` (`category_id`, `userSort`%1) SELECT '%2', '99999'%3 FROM "
                               "`%4`.`snips` w %5")
                    .arg(more, QString::number(localGroup), moreValues, kAlias, where));
    }
}

void Workspaces::mergeNewSnippetGroups()
{
    // Groups that only the file has are not added: a merge completes the
    // groups the user keeps.
}

// ---------------------------------------------------------------------------
// Filename styles

void Workspaces::mergeFilenameInputStylesFromDB(const QString& fileName)
{
    // A style and its elements arrive together or not at all; the style row
    // is written on this connection, as a new style row of the table class
    // would be, so the merge can run inside a larger transaction.
    inOneTransactionWithFileNamed(fileName, [this] {
        // The return leaves only this lambda, before any statement names a missing table.
        if (!hasTableInBothSchemas(QStringLiteral("filename_styles"))
            || !hasTableInBothSchemas(QStringLiteral("filename_elements")))
            return;
        const QString condition = whereStrToExcludeDataFromKeyFieldFromMergeTableTableNamed(
            Exclude::Yes, QStringLiteral("name"), QStringLiteral("filename_styles"));
        doQueryAndFetchResultsAs(QStringLiteral("SELECT w.`pk`, w.`category`, w.`name` FROM `%1`.`filename_styles` w %2")
                                     .arg(kAlias, condition),
                                 ResultRowsAsArrays);
        const QVariantList styles = myDao()->theResults();
        const QStringList columns =
            mergedColumns(*this, QStringLiteral("filename_elements"), {QStringLiteral("style_id")});
        // The leading comma joins these to the fixed `style_id` column; without further columns
        // both texts are empty and the INSERT stays valid.
        const QString more = columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", "));
        const QString moreValues =
            columns.isEmpty() ? QString() : QStringLiteral(", ") + joinedWithPrefix(columns, QStringLiteral("w."));
        for (const QVariant& value : styles) {
            const QVariantList style = value.toList();
            const qint64 fileStyle = style.value(0).toLongLong();
            if (fileStyle <= 0)
                continue;
            // When this insert fails, the style is skipped with its elements; otherwise they would
            // be tied to the key of some earlier insert.
            if (!doQuery(QStringLiteral("INSERT INTO `main`.`filename_styles` (`category`, `name`, `readonly`) "
                                        "VALUES ('%1', '%2', '0')")
                             .arg(escape_str(style.value(1).toString().toLower()), escape_str(style.value(2).toString()))))
                continue;
            // Has to be read before the elements are inserted, as that changes the last insert ID.
            // If file style 4 becomes 12 here, elements with `style_id` 4 are written with 12.
            const qint64 localStyle = lastInsertID();
            doQuery(QStringLiteral("INSERT INTO `main`.`filename_elements` (`style_id`%1) SELECT '%2'%3 FROM "
                                   "`%4`.`filename_elements` w WHERE w.`style_id` = '%5'")
                        .arg(more, QString::number(localStyle), moreValues, kAlias, QString::number(fileStyle)));
        }
    });
}
