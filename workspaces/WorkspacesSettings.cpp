// Settings tables between the main database and a workspace file: the table
// copy, field labels, values and input styles, loading chosen categories,
// and saving the current settings as a new workspace.

#include "Workspaces.h"

#include "AppServices.h"
#include "HistoryFields.h"
#include "Log.h"
#include "Projects.h"
#include "TextFields.h"
#include "VellDAO.h"
#include "WorkspaceSettings.h"
#include "WorkspacesSupport.h"

#include <QFileInfo>

namespace {

const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);
// SQLite's own name for the database a connection was opened on.
const QString kMain = QStringLiteral("main");

// The catalogue's context letters of a category word.
QStringList contextLettersForCategory(const QString& word)
{
    // The plain and the merge form of a category give the same letters, so "history_merge" is
    // looked up as "history". Words without letters here, such as "labels" or "snippets", return
    // an empty list.
    const QString category = QString(word).remove(QStringLiteral("_merge"));
    if (category == QLatin1String("tabs"))
        return {QStringLiteral("p")};
    if (category == QLatin1String("appearance"))
        return {QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("l"), QStringLiteral("m"), QStringLiteral("o")};
    if (category == QLatin1String("history"))
        return {QStringLiteral("h"), QStringLiteral("k"), QStringLiteral("r"), QStringLiteral("t")};
    if (category == QLatin1String("timecode"))
        return {QStringLiteral("s"), QStringLiteral("w"), QStringLiteral("x")};
    return {};
}

// The application's long-lived record when there is one, else one made for
// this use on the main database.
template <class Record>
Record* recordFor(Record* longLived, std::unique_ptr<Record>& owned)
{
    // The returned pointer belongs either to the application or to the caller's `owned`, so
    // `owned` must live as long as the pointer is used. A second call with the same `owned` reuses
    // the record made by the first.
    if (longLived)
        return longLived;
    if (!owned)
        owned = VellActiveRecord::make<Record>();
    return owned.get();
}

} // namespace

// ---------------------------------------------------------------------------
// One attachment, one transaction

bool Workspaces::inOneTransactionWithAttachedFile(const std::function<bool()>& attach,
                                                  const std::function<void()>& steps)
{
    // Inside an operation that holds the attachment already, the steps join
    // its attachment and its transaction.
    if (isAttachmentLocked()) {
        // The attach function isn't called here, so the steps must concern the file that the
        // enclosing operation attached.
        beginTransaction();
        steps();
        return endTransaction();
    }
    // If the file can't be attached, none of the steps run.
    if (!attach())
        return false;
    // Locked only after the attach has succeeded and before the steps run. Table imports among the
    // steps make their own attach and detach calls, and the attachment has to outlast them all.
    setAttachmentLocked(true);
    beginTransaction();
    steps();
    // The order of the ending matters: the transaction is closed first, since SQLite can't detach
    // a database that an open transaction is using, and the lock is released before the real
    // detach.
    const bool committed = endTransaction();
    setAttachmentLocked(false);
    detachExternalDatabaseAlias(kAlias);
    return committed;
}

bool Workspaces::inOneTransactionWithFileNamed(const QString& fileName, const std::function<void()>& steps)
{
    // Capturing by reference is fine here because the function is called during this call and
    // isn't stored.
    return inOneTransactionWithAttachedFile([&] { return attachDatabaseWithFilename(fileName); }, steps);
}

// ---------------------------------------------------------------------------
// Table copy

bool Workspaces::importRecordsForTableFromDBToDBWhereDeleteDest(const QString& table, const QString& fromFileName,
                                                                const QString& toFileName, const QString& condition,
                                                                DeleteDest deleteDest)
{
    // One side is the main database and the other is the attached file; the source name tells
    // which. Loading themes from a file attaches that file and makes it the source schema, with
    // main as the destination. In that direction toFileName isn't used.
    const bool outgoing = fromFileName == myDatabaseName();
    // While the lock is held a failed attach is no obstacle, because the file is already there
    // under kAlias.
    if (!attachDatabaseWithFilename(outgoing ? toFileName : fromFileName) && !isAttachmentLocked())
        return false;
    const QString sourceSchema = outgoing ? kMain : kAlias;
    const QString destSchema = outgoing ? kAlias : kMain;

    if (outgoing) {
        // A workspace file is ours to shape: it gains the main table's
        // columns it lacks, so nothing of the main rows is left behind.
        const QStringList fileColumns = fieldNamesArrayForTableNamedDatabaseAlias(table, kAlias);
        // Columns are compared without regard to case, as SQLite does. If the file reports no
        // columns for the table, nothing is added, and the check for `pk` below ends the copy.
        QList<QStringList> missing;
        for (const QStringList& pair : fieldNamesTypesArrayForTableNamedDatabaseAlias(table, QString())) {
            if (!fileColumns.isEmpty() && !fileColumns.contains(pair.value(0), Qt::CaseInsensitive))
                missing << pair;
        }
        if (!missing.isEmpty())
            addFieldsToTableInDatabaseAlias(missing, table, kAlias);
    }

    // Read after the file has been widened, so that the columns just added are included. An
    // incoming copy doesn't alter the main table: columns found only in the file are left out.
    const QStringList columns = commonColumnsForTable(table, sourceSchema, destSchema);
    bool copied = false;
    // Without a shared `pk` the numbering below can't work, so the copy stops before anything is
    // deleted.
    if (!columns.contains(QStringLiteral("pk"), Qt::CaseInsensitive)) {
        VELL_LOG(QStringLiteral("no table %1 with a key in both databases").arg(table));
    } else {
        const QString destination = QStringLiteral("%1.%2").arg(quotedIdentifier(destSchema), quotedIdentifier(table));
        const QString source = QStringLiteral("%1.%2").arg(quotedIdentifier(sourceSchema), quotedIdentifier(table));
        // A row keeps its number, which the rows linked to it use, unless a
        // row that stays in the destination has that number: then it takes
        // a new one. Rows keeping theirs go first, so a new number never
        // takes one that a later row keeps.
        const QString keyTaken = QStringLiteral("EXISTS (SELECT 1 FROM %1 d WHERE d.`pk` = f.`pk`)").arg(destination);
        // The two lists grow together: the nth name is filled by the nth value. A NULL for `pk`
        // makes SQLite choose a free number, provided the column is the table's INTEGER PRIMARY
        // KEY.
        QStringList names;
        QStringList values;
        for (const QString& column : columns) {
            names << quotedIdentifier(column);
            if (column.compare(QLatin1String("pk"), Qt::CaseInsensitive) == 0)
                values << QStringLiteral("CASE WHEN %1 THEN NULL ELSE f.`pk` END").arg(keyTaken);
            else
                values << QStringLiteral("f.%1").arg(quotedIdentifier(column));
        }
        beginTransaction();
        // Deleting first frees the numbers of the rows being replaced, so only rows outside the
        // condition can still clash. The same condition is used on the source in the INSERT and
        // must make sense on both sides. An outgoing copy never deletes, whatever deleteDest says.
        if (deleteDest == DeleteDest::Yes && !outgoing)
            doQuery(QStringLiteral("DELETE FROM %1 %2").arg(destination, condition));
        // The EXISTS test is 0 for a free number and 1 for a taken one, so free ones sort first.
        // Say row 3 stays in the destination and the source holds 3 and 4: row 4 goes in as 4,
        // then row 3 gets another number, such as 5. The other way round, row 3 could have been
        // given 4.
        doQuery(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 f %5 ORDER BY %6, f.`pk`")
                    .arg(destination, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), source,
                         condition, keyTaken));
        // True only if the transaction ended well, so a caller can tell a finished copy from one
        // that was skipped or failed.
        copied = endTransaction();
    }
    detachExternalDatabaseAlias(kAlias);
    return copied;
}

// ---------------------------------------------------------------------------
// Field labels, values and input styles

void Workspaces::updateRowsInOneTransaction(const QVariantList& rows,
                                            const std::function<QString(const RowText&)>& statementForRow)
{
    // One transaction for the whole list spares SQLite a separate commit for each row.
    beginTransaction();
    for (const QVariant& value : rows) {
        const QVariantList row = value.toList();
        // Escapes each value as it is fetched, so statement builders can place it between quotes
        // directly. It refers to the current row and must not be kept beyond this pass of the
        // loop.
        const RowText text = [&row](int index) { return escape_str(row.value(index).toString()); };
        doQuery(statementForRow(text));
    }
    endTransaction();
}

void Workspaces::importLabelsFromDB(const QString& fileName)
{
    if (!attachDatabaseWithFilename(fileName) && !isAttachmentLocked())
        return;
    // Both sides are checked because the rows are read from the file and written to main. Each
    // return after the attach has to detach as well.
    if (!hasTableInBothSchemas(QStringLiteral("textfields"))) {
        detachExternalDatabaseAlias(kAlias);
        return;
    }
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `name`, `label` FROM `%1`.`textfields` WHERE `name` NOT LIKE "
                                            "'MultiCam%'")
                                 .arg(kAlias),
                             ResultRowsAsArrays);
    // Held in memory, so the file can be detached before main is changed.
    const QVariantList labels = myDao()->theResults();
    detachExternalDatabaseAlias(kAlias);

    // Index 0 is the name and 1 the label, as in the SELECT. Only fields already in main are
    // updated; a name known only to the file matches nothing and adds no row.
    updateRowsInOneTransaction(labels, [](const auto& text) {
        return QStringLiteral("UPDATE `main`.`textfields` SET `label` = '%1' WHERE `name` = '%2'").arg(text(1), text(0));
    });
}

void Workspaces::importTextFieldDataFromDB(const QString& fileName)
{
    // The condition is worked out before the file is attached, since arguments are evaluated
    // before the call.
    importTextFieldValuesFromDBWhere(fileName, textFieldValuesCondition());
}

QString Workspaces::textFieldValuesCondition()
{
    std::unique_ptr<TextFields> ownTextFields;
    TextFields* textFields = recordFor(myApp()->myTextFields(), ownTextFields);
    // An empty production counts as not local, so the file's production, day and script fields are
    // then taken.
    const QString production = textFields->textForFieldNamed(QStringLiteral("Production"));
    auto projects = VellActiveRecord::make<Projects>();
    // The user's own fields are never taken; the production, day and script
    // fields only when the current production is not a local project.
    const bool isLocalProduction = !production.isEmpty() && projects->idForProjectNamed(production) > 0;
    // The text goes straight after WHERE in the query on the file. In SQL a comparison with NULL
    // isn't true, so a row without a category is left out in both cases.
    return isLocalProduction
        ? QStringLiteral("`category` NOT IN ('MultiCam', 'Script') AND `name` NOT IN ('historyMyInfo', 'UserName', "
                         "'UserDept', 'UserUnit', 'UserTitle', 'soundRecordist', 'LogoFileName', 'Production', "
                         "'SlateDay', 'shootingDay')")
        : QStringLiteral("`category` <> 'MultiCam' AND `name` NOT IN ('historyMyInfo', 'UserName', 'UserDept', "
                         "'UserUnit', 'UserTitle', 'soundRecordist', 'LogoFileName')");
}

void Workspaces::importTextFieldValuesFromDBWhere(const QString& fileName, const QString& condition)
{
    if (!attachDatabaseWithFilename(fileName) && !isAttachmentLocked())
        return;
    if (!hasTableInBothSchemas(QStringLiteral("textfields"))) {
        detachExternalDatabaseAlias(kAlias);
        return;
    }
    // These columns are addressed by position in the first update below, with the name at index 0.
    // A column added here must go at the end, or the indexes there must change too.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `name`, `fieldtext`, `fieldsubtext`, `textList`, `valuesList`, "
                                            "`min_value`, `max_value` FROM `%1`.`textfields` WHERE %2")
                                 .arg(kAlias, condition),
                             ResultRowsAsArrays);
    const QVariantList values = myDao()->theResults();
    // The camera rows have a query of their own because textFieldValuesCondition() excludes their
    // category. They are taken whatever condition the caller passed. The column order differs from
    // the query above: `fieldsubtext` comes before `fieldtext` here.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `name`, `label_default`, `flags`, `fieldsubtext`, `fieldtext`, "
                                            "`textList`, `valuesList` FROM `%1`.`textfields` WHERE `category` = "
                                            "'MultiCam' AND `name` LIKE 'MultiCam%'")
                                 .arg(kAlias),
                             ResultRowsAsArrays);
    const QVariantList cameras = myDao()->theResults();
    detachExternalDatabaseAlias(kAlias);

    updateRowsInOneTransaction(values, [](const auto& text) {
        return QStringLiteral("UPDATE `main`.`textfields` SET `fieldtext` = '%1', `fieldsubtext` = '%2', "
                              "`textList` = '%3', `valuesList` = '%4', `min_value` = '%5', `max_value` = '%6' "
                              "WHERE `name` = '%7'")
            .arg(text(1), text(2), text(3), text(4), text(5), text(6), text(0));
    });
    // `input_style` and `addl_styles` are set to fixed values and not read from the file;
    // `min_value` and `max_value` keep what main has.
    updateRowsInOneTransaction(cameras, [](const auto& text) {
        return QStringLiteral("UPDATE `main`.`textfields` SET `input_style` = '0', `addl_styles` = '0', "
                              "`label_default` = '%1', `flags` = '%2', `fieldsubtext` = '%3', `fieldtext` = '%4', "
                              "`textList` = '%5', `valuesList` = '%6' WHERE `name` = '%7'")
            .arg(text(1), text(2), text(3), text(4), text(5), text(6), text(0));
    });
}

void Workspaces::importInputStylesFromDB(const QString& fileName)
{
    // Ordinary fields are written while the rows are imported; those with a composed value come
    // back as a list and are then applied through the slate-field record.
    applyComposedFilenameStyles(importInputStyleRowsFromDB(fileName));
}

// Returns the composed fields unapplied, as pairs of name and style, so that a caller can finish
// the table work first. The list is also empty when the attach fails or a table is missing.
QVariantList Workspaces::importInputStyleRowsFromDB(const QString& fileName)
{
    if (!attachDatabaseWithFilename(fileName) && !isAttachmentLocked())
        return {};
    if (!hasTableInBothSchemas(QStringLiteral("textfields"))) {
        detachExternalDatabaseAlias(kAlias);
        return {};
    }
    const QString fromFile = QStringLiteral("SELECT %1 FROM `%2`.`textfields` WHERE `canEditStyle` = '1' %3");
    const QString plainFields = QStringLiteral("AND `name` NOT LIKE 'File%' AND `name` NOT LIKE 'SoundFile%' AND "
                                               "`name` NOT LIKE 'Multi%'");
    // The lambda returns by value, so each result is a copy that the next query can't overwrite.
    const auto rowsOf = [this](const QString& sql) {
        doQueryAndFetchResultsAs(sql, ResultRowsAsArrays);
        return myDao()->theResults();
    };
    // The first two groups share the name filter and differ in style: fields with 'L_' also bring
    // their lists, the others only the style. The underscore is literal because = is used, not
    // LIKE. `canEditStyle` is judged by the file's row, not by main's.
    const QVariantList plain = rowsOf(fromFile.arg(QStringLiteral("`name`, `input_style`"), kAlias,
                                                   QStringLiteral("AND `input_style` <> 'L_' ") + plainFields));
    const QVariantList lists = rowsOf(fromFile.arg(QStringLiteral("`name`, `input_style`, `textList`, `valuesList`"),
                                                   kAlias, QStringLiteral("AND `input_style` = 'L_' ") + plainFields));
    // 'Filename' matches 'File%' and the two sound names match 'SoundFile%', so these fields were
    // kept out of the groups above and none is handled twice.
    const QVariantList composed = rowsOf(
        fromFile.arg(QStringLiteral("`name`, `input_style`"), kAlias,
                     QStringLiteral("AND `input_style` <> 'L_' AND (`name` = 'Filename' OR `name` = 'SoundFileOne' "
                                    "OR `name` = 'SoundFileTwo' OR `name` LIKE 'Multi%')")));
    detachExternalDatabaseAlias(kAlias);

    updateRowsInOneTransaction(plain, [](const auto& text) {
        return QStringLiteral("UPDATE `main`.`textfields` SET `input_style` = '%1' WHERE `name` = '%2'")
            .arg(text(1), text(0));
    });
    updateRowsInOneTransaction(lists, [](const auto& text) {
        return QStringLiteral("UPDATE `main`.`textfields` SET `input_style` = '%1', `textList` = '%2', "
                              "`valuesList` = '%3' WHERE `name` = '%4'")
            .arg(text(1), text(2), text(3), text(0));
    });
    return composed;
}

void Workspaces::applyComposedFilenameStyles(const QVariantList& fieldsWithStyles)
{
    // Returning early avoids creating a TextFields record when there is nothing to apply.
    if (fieldsWithStyles.isEmpty())
        return;
    // Through the slate-field record: a style composes the field's value
    // from the style's elements, which only that record knows how to do.
    std::unique_ptr<TextFields> ownTextFields;
    TextFields* textFields = recordFor(myApp()->myTextFields(), ownTextFields);
    for (const QVariant& value : fieldsWithStyles) {
        const QVariantList row = value.toList();
        const QString fieldName = row.value(0).toString();
        const QString style = row.value(1).toString();
        if (textFields->inputStyleForFieldNamed(fieldName) == style)
            textFields->incrementFilenameForBaseByAmount(fieldName, 0); // the style's elements may have changed
        else
            textFields->saveFilenameStyleInputStyleForFieldNamed(style, fieldName);
    }
}

// ---------------------------------------------------------------------------
// Loading chosen categories

void Workspaces::loadWithUUIDCategoriesOnComplete(const QString& fileName, const QStringList& categories,
                                                  const std::function<void()>& onComplete)
{
    // With no categories nothing is loaded, yet onComplete still runs. It is called before this
    // method returns and receives no result, so it can't tell whether each table was loaded.
    if (!categories.isEmpty()) {
        const PendingSettingsWork pending = loadSettingsTablesFromDB(fileName, categories);
        finishLoadingSettingsFromDB(fileName, categories, pending);
    }
    if (onComplete)
        onComplete();
}

Workspaces::PendingSettingsWork Workspaces::loadSettingsTablesFromDB(const QString& fileName,
                                                                     const QStringList& categories)
{
    PendingSettingsWork pending;
    const QString main = myDatabaseName();
    // Matches whole words: "appearance_merge" in the list doesn't make has("appearance") true. If
    // both forms are given, the merge branch is tested first and wins.
    const auto has = [&categories](const char* word) { return categories.contains(QLatin1String(word)); };

    // Collects each letter once. For "tabs" and "timecode" the letters are p, s, w and x, so only
    // catalogue rows with one of these in `guiname` are deleted and replaced; the rest stay.
    QStringList letters;
    for (const QString& word : categories) {
        for (const QString& letter : contextLettersForCategory(word)) {
            if (!letters.contains(letter))
                letters << letter;
        }
    }
    if (!letters.isEmpty()) {
        pending.catalogueReplaced = importRecordsForTableFromDBToDBWhereDeleteDest(
            QStringLiteral("historyfields"), fileName, main,
            QStringLiteral("WHERE `guiname` IN (%1)")
                .arg(WorkspacesSupport::literalList(letters)),
            DeleteDest::Yes);
    }

    // In the replacing branch, the condition counts the file's themes and is applied to the DELETE
    // as well as to the INSERT. With a count of 0 it is false for each row, so nothing is removed
    // and nothing is added.
    if (has("appearance_merge")) {
        mergeThemesFromDB(fileName);
    } else if (has("appearance")) {
        // A file without themes leaves the local ones.
        importRecordsForTableFromDBToDBWhereDeleteDest(
            QStringLiteral("themes"), fileName, main,
            QStringLiteral("WHERE (SELECT COUNT(`pk`) FROM `%1`.`themes`) > 0").arg(kAlias), DeleteDest::Yes);
    }

    // Groups and their members are replaced together or not at all.
    if (has("snippets_merge")) {
        mergeSnippetsFromDB(fileName);
    } else if (has("snippets")) {
        // Both imports run inside a single attachment and transaction. Each finds the attachment
        // locked and carries on with it, although it also makes its own attach call.
        inOneTransactionWithFileNamed(fileName, [&] {
            importRecordsForTableFromDBToDBWhereDeleteDest(QStringLiteral("snip_categories"), fileName, main, QString(),
                                                           DeleteDest::Yes);
            importRecordsForTableFromDBToDBWhereDeleteDest(QStringLiteral("snips"), fileName, main, QString(),
                                                           DeleteDest::Yes);
        });
    }

    if (has("inputstyles_merge")) {
        mergeFilenameInputStylesFromDB(fileName);
        // The composed fields are only collected here. They wait in `pending` until the elements
        // and styles they are built from are in the main database.
        pending.composedFields = importInputStyleRowsFromDB(fileName);
    } else if (has("inputstyles")) {
        inOneTransactionWithFileNamed(fileName, [&] {
            importRecordsForTableFromDBToDBWhereDeleteDest(QStringLiteral("filename_elements"), fileName, main,
                                                           QString(), DeleteDest::Yes);
            importRecordsForTableFromDBToDBWhereDeleteDest(QStringLiteral("filename_styles"), fileName, main,
                                                           QString(), DeleteDest::Yes);
        });
        pending.composedFields = importInputStyleRowsFromDB(fileName);
    }

    if (has("labels"))
        importLabelsFromDB(fileName);
    return pending;
}

void Workspaces::finishLoadingSettingsFromDB(const QString& fileName, const QStringList& categories,
                                             const PendingSettingsWork& pending)
{
    // These go through the application's own records and the user
    // defaults, each on its own connection or store.
    if (pending.catalogueReplaced) {
        // Copied catalogue rows may not be in the form this program uses, so the check is made
        // only after a replacement has succeeded. The pointer is declared here to keep a record
        // made by recordFor() alive for the upgrade.
        std::unique_ptr<HistoryFields> ownHistoryFields;
        HistoryFields* historyFields = recordFor(myApp()->myHistoryFields(), ownHistoryFields);
        if (historyFields->needsDataUpgrade())
            historyFields->upgradeAllData();
    }
    // Runs after the table work has ended, because composing a value needs the imported styles. An
    // empty list does nothing.
    applyComposedFilenameStyles(pending.composedFields);

    auto settings = VellActiveRecord::make<WorkspaceSettings>();
    // If the file's settings can't be loaded, this last step is skipped and the tables imported
    // earlier stay.
    if (settings->loadDatabaseNamed(fileName))
        settings->loadSettingsForCategories(categories);
}

// ---------------------------------------------------------------------------
// A new workspace

bool Workspaces::installTemplateAs(const QString& fileName)
{
    const QString path = VellDAO::defaultPathForDatabase(fileName);
    myDao()->installDatabaseWithName(QLatin1String(kTemplateDatabaseName), fileName);
    // Success is judged by the file being there, not by an answer from the install call, so a file
    // already present under that name counts too.
    if (QFileInfo(path).isFile())
        return true;
    VELL_LOG(QStringLiteral("could not install database '%1'").arg(QLatin1String(kTemplateDatabaseName)));
    return false;
}

const QStringList& Workspaces::settingsTableNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList tables = {QStringLiteral("filename_elements"), QStringLiteral("filename_styles"),
                                       QStringLiteral("historyfields"),     QStringLiteral("snips"),
                                       QStringLiteral("snip_categories"),   QStringLiteral("themes"),
                                       QStringLiteral("textfields")};
    return tables;
}

void Workspaces::copySettingsTablesOutTo(const QString& fileName)
{
    // Each table is copied on its own, so one that fails or is missing doesn't stop the next. If
    // no enclosing operation holds the attachment, the file is attached and detached once per
    // table.
    for (const QString& table : settingsTableNames())
        importRecordsForTableFromDBToDBWhereDeleteDest(table, myDatabaseName(), fileName, QString(), DeleteDest::No);
}

bool Workspaces::createWithNameSourceCreatorName(const QString& name, const QString& source,
                                                 const QString& creatorName)
{
    nuInstance();
    m_name = name;
    m_source = source;
    m_creatorName = creatorName;
    // Saved first, because saving supplies the uuid that names the file and the key tested below.
    // A failed insert leaves pk at 0, and nothing is created on disk.
    save();
    const QString fileName = workspaceFileNameForUUID(m_uuid);
    if (pk() == 0 || fileName.isEmpty())
        return false;
    // The registry row has been written by now. A non-bundle row whose file is missing is dropped
    // by the next validateWorkspaces().
    if (!installTemplateAs(fileName))
        return false;

    // Must come before the copy, which needs each table in both databases. Tables the template
    // already has are left as they are. `settings` is created here but isn't in
    // settingsTableNames(), so its rows aren't copied from main.
    addTablesFromArrayToAttachedDatabaseNamed(
        {QStringLiteral("filename_elements"), QStringLiteral("filename_styles"), QStringLiteral("historyfields"),
         QStringLiteral("settings"), QStringLiteral("snip_categories"), QStringLiteral("snips"),
         QStringLiteral("textfields"), QStringLiteral("themes")},
        fileName);
    // Gives the file a row with the same uuid and date as the registry. addRecordForFilename()
    // looks for that row when the file has to be registered again.
    if (attachDatabaseWithFilename(fileName)) {
        writeRegistryRowIntoAttachedWorkspaceTable();
        detachExternalDatabaseAlias(kAlias);
    }
    copySettingsTablesOutTo(fileName);

    auto settings = VellActiveRecord::make<WorkspaceSettings>();
    if (settings->loadDatabaseNamed(fileName))
        settings->savePrefsForContext(QLatin1String(WorkspaceSettings::kContextWorkspace));
    // True means that the registry row and the file exist; the results of the later copying steps
    // aren't part of the answer.
    return true;
}
