/*
 * Stores named fields with their labels, text, input style and edit flags in `textfields` and
 * answers questions about them by name or category. wakeFromInit must run first: it brings the
 * table to the current layout, builds the fixed lists and makes the companion FilenameStyles
 * object on the same database. Most lookups by name pass through resolvedFieldName, so an alias
 * leads to the field it is linked to. Rows become members through loadFromColumnValues, which also
 * adjusts and localises them, and save writes the members back.
 */
#include "TextFields.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "VellDAO.h"
#include "VellUtils.h"
#include "VividodiPrefs.h"

namespace {

// Columns that later layouts added; older tables gain them at set-up.
const QList<QStringList> kLaterColumns = {
    {QStringLiteral("textList"), QStringLiteral("text")},
    {QStringLiteral("valuesList"), QStringLiteral("text")},
    {QStringLiteral("mcp"), QStringLiteral("varchar(3)")},
    {QStringLiteral("min_value"), QStringLiteral("varchar(15)")},
    {QStringLiteral("max_value"), QStringLiteral("varchar(15)")},
    {QStringLiteral("edit_behavior"), QStringLiteral("integer DEFAULT 0")},
};

// `mcp` is one of the later columns, so on an older table these indexes can be made only after
// addFields has run.
const QStringList kIndexedColumns = {
    QStringLiteral("category"), QStringLiteral("name"), QStringLiteral("addl_styles"),
    QStringLiteral("flags"), QStringLiteral("mcp"),
};

// A column the row lacks and a stored NULL both come back as a null QString, so a row without the
// later columns loads as empty text.
QString textValue(const QVariantMap& row, const char* column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

// The order is shared with the value list in save, and the names also decide what isKnownColumn
// accepts. A new column needs its place here, in createTableSql and in save, plus an entry in
// kLaterColumns for older tables.
const QStringList& TextFields::columnNames()
{
    static const QStringList names = {
        QStringLiteral("pk"), QStringLiteral("userEdit"), QStringLiteral("canEditStyle"),
        QStringLiteral("canEditLabel"), QStringLiteral("category"), QStringLiteral("name"),
        QStringLiteral("label"), QStringLiteral("label_default"), QStringLiteral("input_style"),
        QStringLiteral("addl_styles"), QStringLiteral("flags"), QStringLiteral("fieldtext"),
        QStringLiteral("fieldsubtext"), QStringLiteral("textList"), QStringLiteral("valuesList"),
        QStringLiteral("mcp"), QStringLiteral("min_value"), QStringLiteral("max_value"),
        QStringLiteral("edit_behavior"),
    };
    return names;
}

// `name` is not declared unique, so the table itself does not stop two rows from sharing one; the
// lookups by name take a single row with LIMIT 1.
QString TextFields::createTableSql()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `textfields` (`pk` integer NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "`userEdit` integer DEFAULT 0, `canEditStyle` integer DEFAULT 0, `canEditLabel` integer, "
        "`category` varchar(15), `name` varchar(31) NOT NULL, `label` varchar(31) NOT NULL, "
        "`label_default` varchar(31) NOT NULL, `input_style` varchar(31), `addl_styles` varchar(63), "
        "`flags` varchar(31), `fieldtext` text, `fieldsubtext` text, `textList` text, `valuesList` text, "
        "`mcp` varchar(3), `min_value` varchar(15), `max_value` varchar(15), `edit_behavior` integer DEFAULT 0)");
}

VividodiPrefs& TextFields::settings()
{
    if (VividodiPrefs* prefs = myApp()->prefs())
        return *prefs;
    // Settings live in the store, not in the object, so a private object
    // answers the same as the application's.
    static VividodiPrefs fallback;
    return fallback;
}

// ---- Set-up ------------------------------------------------------------------

void TextFields::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), QString(), ConnectionSettings::Applied);
    // A table of old databases, dropped wherever it is still found.
    doQuery(QStringLiteral("DROP TABLE IF EXISTS `settings`"));
    // On an older database this finds the table and leaves its columns as they are, so addFields
    // must follow to supply the later ones.
    doQuery(createTableSql());
    addFields(kLaterColumns);
    // One transaction takes in all the index statements, so they are committed together and not
    // one at a time.
    beginTransaction();
    for (const QString& column : kIndexedColumns)
        addIndexToTableForFieldNamed(table(), column);
    endTransaction();
    makeFixedLists();
    m_myFilenameStyles = VellActiveRecord::makeWithDatabasePath<FilenameStyles>(myDatabasePath());
}

// The companion object works on the same database path, so it is closed, opened and given the
// delegate along with this one. The null checks cover calls made before wakeFromInit has created
// it.
void TextFields::closeUserData()
{
    VellActiveRecord::closeUserData();
    if (m_myFilenameStyles)
        m_myFilenameStyles->closeUserData();
}

void TextFields::openUserData()
{
    VellActiveRecord::openUserData();
    if (m_myFilenameStyles)
        m_myFilenameStyles->openUserData();
}

void TextFields::setDaoActionsDelegate(ActionsDelegate* delegate)
{
    VellActiveRecord::setDaoActionsDelegate(delegate);
    if (m_myFilenameStyles)
        m_myFilenameStyles->setDaoActionsDelegate(delegate);
}

void TextFields::makeFixedLists()
{
    // This block is used twice in the sum below: 16 + 16 + 16 gives 48 entries, and index 32 holds
    // B51208 again like index 0. Adding or removing an entry shifts the colour of the numbers
    // behind it.
    const QStringList firstSixteen = {
        QStringLiteral("B51208"), QStringLiteral("FF8000"), QStringLiteral("E4D81D"), QStringLiteral("85B63B"),
        QStringLiteral("3DA8D6"), QStringLiteral("1A4692"), QStringLiteral("5D2880"), QStringLiteral("83226D"),
        QStringLiteral("800000"), QStringLiteral("804000"), QStringLiteral("808000"), QStringLiteral("408000"),
        QStringLiteral("008080"), QStringLiteral("0000FF"), QStringLiteral("8000FF"), QStringLiteral("FF00FF"),
    };
    const QStringList lightAndGreys = {
        QStringLiteral("FFCC66"), QStringLiteral("CCFF66"), QStringLiteral("66CCFF"), QStringLiteral("6666FF"),
        QStringLiteral("CC66FF"), QStringLiteral("FF6FCF"), QStringLiteral("E6E6E6"), QStringLiteral("B3B3B3"),
        QStringLiteral("999999"), QStringLiteral("808080"), QStringLiteral("7F7F7F"), QStringLiteral("666666"),
        QStringLiteral("4C4C4C"), QStringLiteral("333333"), QStringLiteral("191919"), QStringLiteral("000000"),
    };
    // 26 cameras and 48 tracks take their colour by number; tracks 33 to 48
    // start the strong colours again.
    m_defaultCamColorsArray = firstSixteen + lightAndGreys + firstSixteen;

    m_sitCom1ScenesArray = QStringLiteral("CO A B C D E H J K L M P R T W X Y").split(QLatin1Char(' '));
    m_sitCom2ScenesArray.clear();
    for (char c = 'A'; c <= 'Z'; ++c) {
        if (c != 'I' && c != 'O' && c != 'S')
            m_sitCom2ScenesArray << QString(QLatin1Char(c));
    }

    // This list and m_filenamdDataFieldOptionsArray run in step with 24 entries each, and the same
    // index means the same item: index 3 is `Roll` here and the localised CamRoll there. Insert or
    // move entries in both.
    m_filenameDataFieldValuesArray = {
        QStringLiteral("Slate"), QStringLiteral("SoundFolder"), QStringLiteral("SoundRoll"),
        QStringLiteral("Roll"), QStringLiteral("Scene"), QStringLiteral("Take"), QStringLiteral("Cam"),
        QStringLiteral("CameraPosition"), QStringLiteral("episode"), QStringLiteral("Date"),
        QStringLiteral("DateYYYY"), QStringLiteral("DateYY"), QStringLiteral("DateMonth"),
        QStringLiteral("DateDay"), QStringLiteral("DateHour24"), QStringLiteral("DateHour"),
        QStringLiteral("DateMinute"), QStringLiteral("DateSecond"),
    };
    for (int i = 1; i <= 6; ++i)
        m_filenameDataFieldValuesArray << QStringLiteral("Data%1").arg(i);

    const QString date = NSLocalizedString(QStringLiteral("Date"));
    // Only the words are localised, the pattern stays as given. If Date and Year translate to
    // themselves, the key Year with YYYY gives `Date Year (YYYY)`.
    const auto datePart = [&date](const char* key, const char* pattern) {
        return QStringLiteral("%1 %2 (%3)")
            .arg(date, NSLocalizedString(QString::fromLatin1(key)), QString::fromLatin1(pattern));
    };
    m_filenamdDataFieldOptionsArray.clear();
    for (const char* key : {"Slate", "SoundFolder", "SoundRoll_long", "CamRoll", "Scene", "Take", "CamLetter",
                            "CamPosition", "Episode"})
        m_filenamdDataFieldOptionsArray << NSLocalizedString(QString::fromLatin1(key));
    m_filenamdDataFieldOptionsArray << QStringLiteral("%1 (YYYYMMDD)").arg(date)
                                    << datePart("Year", "YYYY") << datePart("Year", "YY")
                                    << datePart("Month", "MM") << datePart("Day", "DD")
                                    << datePart("Hour", "24") << datePart("Hour", "12")
                                    << datePart("Minute", "mm") << datePart("Second", "ss");
    for (int i = 1; i <= 6; ++i)
        m_filenamdDataFieldOptionsArray << NSLocalizedString(QStringLiteral("Data%1").arg(i));
}

// ---- Current row -------------------------------------------------------------------

void TextFields::nuInstance()
{
    // loadFromColumnValues starts from these defaults, and hasFieldNamed reads a pk of 0 as not
    // found, so it relies on this reset leaving the pk at 0.
    VellActiveRecord::nuInstance();
    m_userEdit = true;
    m_canEditStyle = false;
    m_canEditLabel = false;
    m_category.clear();
    m_name.clear();
    m_label.clear();
    m_label_default.clear();
    m_input_style = QStringLiteral("ABC");
    m_addl_styles.clear();
    m_flags.clear();
    m_fieldtext.clear();
    m_fieldsubtext.clear();
    m_textList.clear();
    m_valuesList.clear();
    m_mcp.clear();
    m_min_value.clear();
    m_max_value.clear();
    m_edit_behavior = 0;
}

// Pairs values and names up to the shorter list: 13 values with 19 names give 13 entries. The
// remaining columns are absent from the map, and textValue reads them as empty.
QVariantMap TextFields::rowByColumnName(const QVariantList& values, const QStringList& names)
{
    QVariantMap row;
    const qsizetype n = std::min(values.size(), names.size());
    for (qsizetype i = 0; i < n; ++i)
        row.insert(names.at(i), values.at(i));
    return row;
}

void TextFields::loadFieldMembers()
{
    // Reached after a fetch of whole rows in column order; the names of the
    // table on the current connection (the own file or the default records)
    // say which value is which.
    const QVariantList values = currentRow();
    if (values.isEmpty()) {
        nuInstance();
        return;
    }
    QStringList names = fieldNamesArray();
    if (names.isEmpty())
        names = columnNames();
    loadFromColumnValues(rowByColumnName(values, names));
}

void TextFields::loadFromColumnValues(const QVariantMap& row)
{
    // Resetting first means that an empty row leaves a blank instance, with nothing left over from
    // the row before it.
    nuInstance();
    if (row.isEmpty())
        return;
    setPk(row.value(QStringLiteral("pk")).toLongLong());
    m_userEdit = boolFromNumber(row.value(QStringLiteral("userEdit")));
    m_canEditStyle = boolFromNumber(row.value(QStringLiteral("canEditStyle")));
    m_canEditLabel = boolFromNumber(row.value(QStringLiteral("canEditLabel")));
    m_category = textValue(row, "category");
    m_name = textValue(row, "name");
    m_label = textValue(row, "label");
    m_label_default = textValue(row, "label_default");
    m_input_style = textValue(row, "input_style");
    m_addl_styles = textValue(row, "addl_styles");
    m_flags = textValue(row, "flags");
    m_fieldtext = textValue(row, "fieldtext");
    m_fieldsubtext = textValue(row, "fieldsubtext");
    m_textList = textValue(row, "textList");
    m_valuesList = textValue(row, "valuesList");
    m_mcp = textValue(row, "mcp");
    // Works on m_name, m_input_style and m_fieldtext, so it has to follow their assignments.
    enforceInputStyleCapitalization();
    m_min_value = textValue(row, "min_value");
    m_max_value = textValue(row, "max_value");
    m_edit_behavior = VellUtils::integerValue(textValue(row, "edit_behavior"));
    m_input_style = validatedInputStyle(m_input_style);

    // The label of this field follows its flags: 1 selects ShutterAngle, any other number
    // ShutterSpeed. Both labels get the same text, so a stored label is replaced and the
    // localisation below treats the field as not renamed.
    if (m_name == QLatin1String("ShutterSpeed")) {
        const QString key = VellUtils::integerValue(m_flags) == 1 ? QStringLiteral("ShutterAngle") : QStringLiteral("ShutterSpeed");
        m_label = NSLocalizedString(key);
        m_label_default = m_label;
    }
    if (settings().localizeFieldLabels() > 0) {
        // A label equal to its default counts as not renamed and is localised with it. With label
        // and default both `Lens`, both change; with label `Main` and default `Lens`, only the
        // default does. The comparison must come before the default is overwritten.
        const QString localized = localizedLabelForFieldNamed(m_label_default, m_name);
        if (m_label == m_label_default)
            m_label = localized;
        m_label_default = localized;
    }
}

void TextFields::openForFieldNamedResolveAlias(const QString& fieldName, AliasResolution resolution)
{
    // Resolving an alias runs a query of its own, so it has to be finished before the fetch whose
    // results are read below.
    const QString name = resolution == AliasResolution::Resolve ? resolvedFieldName(fieldName) : fieldName;
    // Dictionary rows carry their column names, so they go straight to loadFromColumnValues and
    // the column order of the table does not matter. A name without a row leaves a blank instance
    // and no error.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT * FROM `%1` WHERE `name` = '%2' LIMIT 1").arg(table(), esc(name)),
        ResultRowsAsDictionaries);
    const QVariantList rows = myDao()->theResults();
    if (rows.size() == 1)
        loadFromColumnValues(rows.first().toMap());
    else
        nuInstance();
}

void TextFields::openForFieldNamed(const QString& fieldName)
{
    openForFieldNamedResolveAlias(fieldName, AliasResolution::Resolve);
}

bool TextFields::hasFieldNamed(const QString& fieldName)
{
    // The literal name is looked up, so an alias field counts as itself and not as its target. The
    // row found, or a blank one, replaces the current row, so unsaved members are lost by asking.
    openForFieldNamedResolveAlias(fieldName, AliasResolution::Literal);
    return pk() != 0;
}

// Changes the text of Scene and Take only, and tells the styles apart by letter case: `123ABC`
// turns `12a` into `12A`, and `123abc` turns `12A` into `12a`. Other styles leave the text alone.
// It runs on load and on save, so both sides agree.
void TextFields::enforceInputStyleCapitalization()
{
    if (m_name != QLatin1String("Scene") && m_name != QLatin1String("Take"))
        return;
    if (m_input_style.startsWith(QLatin1String("123ABC")))
        m_fieldtext = m_fieldtext.toUpper();
    else if (m_input_style.startsWith(QLatin1String("123abc")))
        m_fieldtext = m_fieldtext.toLower();
}

void TextFields::save()
{
    // Lookups go by name, so a field without one is not written; the caller gets no sign of it.
    if (m_name.isEmpty())
        return;
    m_input_style = validatedInputStyle(m_input_style);
    if (m_name == QLatin1String("ScanType")) {
        // Takes the stored letter or the localised word for interlaced. Anything else, empty text
        // included, is stored as `p`.
        const bool interlaced = m_fieldtext == QLatin1String("i")
                                || m_fieldtext == NSLocalizedString(QStringLiteral("Interlaced"));
        m_fieldtext = interlaced ? QStringLiteral("i") : QStringLiteral("p");
    }
    enforceInputStyleCapitalization();
    // These 18 values stand in the order of columnNames without its first entry, `pk`, which
    // mid(1) drops below. Swapping two of them would put values into the wrong columns.
    const QVariantList values = {
        integerFromBoolean(m_userEdit), integerFromBoolean(m_canEditStyle), integerFromBoolean(m_canEditLabel),
        m_category, m_name, m_label, m_label_default, m_input_style, m_addl_styles, m_flags, m_fieldtext,
        m_fieldsubtext, m_textList, m_valuesList, m_mcp, m_min_value, m_max_value, m_edit_behavior,
    };
    saveRowValues(columnNames().mid(1), values);
}

// ---- Statement helpers -----------------------------------------------------------

QVariantList TextFields::singleValues(const QString& sql)
{
    // The caller gets a list of its own, so a later query cannot change values it is still walking
    // through.
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    return myDao()->theResults();
}

QStringList TextFields::stringValues(const QString& sql)
{
    QStringList out;
    for (const QVariant& value : singleValues(sql))
        out << value.toString();
    return out;
}

QString TextFields::firstStringValue(const QString& sql, bool* found)
{
    // The flag tells a missing row from an empty value: one row with empty text sets it to true,
    // while no row or several rows set it to false. The query should therefore be limited to one
    // row.
    const QVariantList values = singleValues(sql);
    if (found)
        *found = values.size() == 1;
    return values.size() == 1 ? values.first().toString() : QString();
}

qint64 TextFields::countOf(const QString& whereClause)
{
    // The condition is given without the word WHERE and goes in unchanged, so text values inside
    // it must already be escaped.
    return countForQuery(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE %2").arg(table(), whereClause));
}

bool TextFields::isKnownColumn(const QString& column)
{
    // A column name cannot be escaped like a value, so methods that take one from a caller check
    // it here before it enters a statement. Letter case counts: `name` passes, `Name` does not.
    return columnNames().contains(column);
}

// ---- Lookups by field name --------------------------------------------------------

QString TextFields::resolvedFieldName(const QString& fieldName)
{
    // Names without the prefix return at once, without a query.
    if (!fieldName.startsWith(QLatin1String("Alias")))
        return fieldName;
    bool found = false;
    const QString target = firstStringValue(
        QStringLiteral("SELECT `label_default` FROM %1 WHERE `name` = '%2' LIMIT 1").arg(table(), esc(fieldName)),
        &found);
    // Only one link is followed. With `AliasOne` linked to `Scene` the answer is `Scene`; an alias
    // with no row, no link or a link to another alias gives back its own name, so links cannot run
    // in a circle.
    if (found && !target.isEmpty() && !target.toLower().startsWith(QLatin1String("alias")))
        return target;
    return fieldName;
}

QString TextFields::resolvedDataSlateFieldName()
{
    const QString name = resolvedFieldName(QStringLiteral("AliasDataSlate"));
    // An unlinked alias comes back as its own name, still with the prefix, and that selects the
    // fallback field.
    if (name.isEmpty() || name.startsWith(QLatin1String("Alias")))
        return QStringLiteral("dataSlateData");
    return name;
}

QString TextFields::stringFromColumnForFieldNamed(const QString& column, const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    const QString realColumn = columnForMultiCamColumn(column);
    if (name.isEmpty())
        return QString();
    // The mapped name is checked because it is the one that enters the statement; the log shows
    // the name the caller gave.
    if (!isKnownColumn(realColumn)) {
        VELL_LOG(QStringLiteral("ERROR: unknown column '%1'").arg(column));
        return QString();
    }
    // One arg call fills in all three texts, so a percent sign followed by a digit in a field name
    // is not taken for a placeholder.
    const QVariantList values = singleValues(QStringLiteral("SELECT `%1` FROM %2 WHERE `name` = '%3' LIMIT 1")
                                                 .arg(realColumn, table(), esc(name)));
    // Only text passes. NULL and values stored as numbers give an empty string, the same answer as
    // a missing row.
    if (values.size() != 1 || values.first().typeId() != QMetaType::QString)
        return QString();
    return values.first().toString();
}

QString TextFields::categoryForFieldNamed(const QString& fieldName)
{
    return stringFromColumnForFieldNamed(QStringLiteral("category"), fieldName);
}

qint64 TextFields::idForFieldName(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    if (name.isEmpty())
        return 0;
    const QVariantList values =
        singleValues(QStringLiteral("SELECT `pk` FROM %1 WHERE `name` = '%2' LIMIT 1").arg(table(), esc(name)));
    // 0 stands for not found. For a linked alias the id is that of its target.
    return values.size() == 1 ? values.first().toLongLong() : 0;
}

// ---- Alias fields ------------------------------------------------------------------

void TextFields::linkAliasFieldToFieldNamed(const QString& aliasFieldName, const QString& fieldName)
{
    if (!aliasFieldName.toLower().startsWith(QLatin1String("alias"))) {
        VELL_LOG(QStringLiteral("ERROR: anAliasFieldName = '%1' (expected a aFieldName with 'Alias' prefix)")
                     .arg(aliasFieldName));
        return;
    }
    // The link lives in `label_default` of the alias row, where resolvedFieldName reads it. The
    // target is not checked for existence, and an alias name without a row changes nothing.
    doQuery(QStringLiteral("UPDATE %1 SET `label_default` = '%2' WHERE `name` = '%3'")
                .arg(table(), esc(fieldName), esc(aliasFieldName)));
}

void TextFields::unlinkAliasFieldNamed(const QString& aliasFieldName)
{
    if (!aliasFieldName.toLower().startsWith(QLatin1String("alias"))) {
        VELL_LOG(QStringLiteral("ERROR: anAliasFieldName = '%1' (expected a aFieldName with 'Alias' prefix)")
                     .arg(aliasFieldName));
        return;
    }
    // resolvedFieldName takes an empty `label_default` as not linked; the alias row itself stays.
    doQuery(QStringLiteral("UPDATE %1 SET `label_default` = '' WHERE `name` = '%2'").arg(table(), esc(aliasFieldName)));
}

QString TextFields::aliasChoiceWhereStrForCategory(const QString& category) const
{
    // The brackets hold the OR together between the AND the callers put in front and the
    // exclusions added behind. The lists of names and of labels both use this condition, so a
    // change here reaches both.
    QString condition = QStringLiteral("(`canEditStyle` = '1' OR `canEditLabel` = '1')");
    if (category == QLatin1String("Sound")) {
        // SQLite's LIKE ignores the case of ASCII letters by default, while NOT IN compares
        // exactly, so the listed names must be spelled as in the table.
        condition += QStringLiteral(" AND `name` NOT LIKE 'SoundTrack%' AND `name` NOT IN ('SoundMicType', "
                                    "'SoundSource', 'soundRecordist', 'SoundRecorderNames', 'SoundNotes')");
    } else if (category == QLatin1String("Camera")) {
        condition += QStringLiteral(
            " AND `name` NOT LIKE 'Play%' AND `name` NOT IN ('CameraNotes', 'HDRmode', 'SensorFPS')");
    } else if (category == QLatin1String("Slate")) {
        condition += QStringLiteral(" AND `name` NOT IN ('Fps', 'Notes', 'Keywords', 'UserBits', 'dataSlateData')");
    }
    return condition;
}

QStringList TextFields::aliasChoiceFieldsNamesForCategory(const QString& category)
{
    return stringValues(QStringLiteral("SELECT `name`  FROM %1 WHERE category = '%2' AND %3 ORDER BY "
                                       "`label_default` COLLATE NOCASE ASC")
                            .arg(table(), esc(category), aliasChoiceWhereStrForCategory(category)));
}

QStringList TextFields::aliasChoiceFieldsLabelsForCategory(const QString& category)
{
    return stringValues(QStringLiteral("SELECT `label_default` FROM %1 WHERE category = '%2' AND %3 ORDER BY "
                                       "`label_default` COLLATE NOCASE ASC")
                            .arg(table(), esc(category), aliasChoiceWhereStrForCategory(category)));
}

// ---- Lists by category ---------------------------------------------------------------

QStringList TextFields::categoryNamesWhereSortBy(const QString& condition, const QString& sortColumn)
{
    // Further conditions are appended with AND, so a caller's condition must begin with WHERE, and
    // one containing OR needs brackets. `WHERE 1` gives them something to attach to when there is
    // none.
    QString where = condition.isEmpty() ? QStringLiteral("WHERE 1") : condition;
    if (!m_hasScriptPlugin)
        where += QStringLiteral(" AND `category` <> 'Script'");
    if (!m_hasSoundPlugin)
        where += QStringLiteral(" AND `category` <> 'Sound'");
    if (!m_hasMultiCamPlugin)
        where += QStringLiteral(" AND `category` <> 'MultiCam'");
    where += QStringLiteral(" AND `category` <> 'Lens' AND `category` IS NOT NULL");
    if (!isKnownColumn(sortColumn))
        return {};
    return stringValues(
        QStringLiteral("SELECT `category` FROM %1 %2 GROUP BY `category` ORDER BY `%3` ASC").arg(table(), where, sortColumn));
}

QStringList TextFields::categoryNames()
{
    return categoryNamesWhereSortBy(QString(), QStringLiteral("pk"));
}

QStringList TextFields::categoryNamesSorted()
{
    return categoryNamesWhereSortBy(QString(), QStringLiteral("category"));
}

QStringList TextFields::categoryNamesForEditableLabels()
{
    return categoryNamesWhereSortBy(QStringLiteral("WHERE `canEditLabel` = '1'"), QStringLiteral("category"));
}

QStringList TextFields::categoryNamesForEditableInputStyles()
{
    return categoryNamesWhereSortBy(QStringLiteral("WHERE `canEditStyle` = '1'"), QStringLiteral("category"));
}

QVariantList TextFields::idsForCategoryAndWhereSortBy(const QString& category, const QString& extraCondition,
                                                      const QString& sortColumn)
{
    // The WHERE part always exists, so the extra condition must be empty or start with AND. An
    // empty category covers the whole table.
    QString where = QStringLiteral("WHERE 1");
    if (!category.isEmpty()) {
        where = QStringLiteral("WHERE `category` = '%1'").arg(esc(category));
        // Without the sound plugin, Project hides the fields whose names begin with `sound` but
        // keeps `soundSampleRate`. This applies only when Project is asked for by name; an empty
        // category skips it.
        if (!m_hasSoundPlugin && category == QLatin1String("Project"))
            where = QStringLiteral("%1 AND (`name` = 'soundSampleRate' OR `name` NOT LIKE 'sound%')").arg(where);
    }
    if (!isKnownColumn(sortColumn))
        return {};
    return singleValues(QStringLiteral("SELECT `pk` FROM %1 %2 %3 ORDER BY %4 COLLATE NOCASE")
                            .arg(table(), where, extraCondition, sortColumn));
}

QVariantList TextFields::idsForCategorySortBy(const QString& category, const QString& sortColumn)
{
    return idsForCategoryAndWhereSortBy(category, QString(), sortColumn);
}

QVariantList TextFields::idsForEditableFieldsInCategory(const QString& category)
{
    // AND binds tighter than OR in SQL: without the brackets, fields with an editable label from
    // other categories would be returned too.
    return idsForCategoryAndWhereSortBy(category, QStringLiteral("AND (`canEditStyle` = '1' OR `canEditLabel` = '1')"),
                                        QStringLiteral("label"));
}

QVariantList TextFields::idsForEditableLabelsInCategorySortBy(const QString& category, const QString& sortColumn)
{
    return idsForCategoryAndWhereSortBy(category, QStringLiteral("AND `canEditLabel` = '1'"), sortColumn);
}

QVariantList TextFields::idsForEditableInputStylesInCategory(const QString& category)
{
    return idsForCategoryAndWhereSortBy(category, QStringLiteral("AND `canEditStyle` = '1'"),
                                        QStringLiteral("label_default"));
}

QVariantList TextFields::fieldsAndLabelsForCategoryAndWhere(const QString& category, const QString& extraCondition)
{
    QString sql;
    if (!category.isEmpty()) {
        sql = QStringLiteral("SELECT `label`, `fieldtext`, `name`, `label_default` FROM %1 WHERE `category` = '%2' %3 "
                             "ORDER BY upper(name) ASC")
                  .arg(table(), esc(category), extraCondition);
    } else {
        // Without a category the condition stands alone behind WHERE, so a leading `AND ` is cut
        // and the space that remains does no harm. Only this spelling at the very start is
        // recognised.
        const QString condition =
            extraCondition.startsWith(QLatin1String("AND ")) ? extraCondition.mid(3) : extraCondition;
        // A blank condition would leave WHERE with nothing behind it, so the answer is empty and
        // no statement is run.
        if (condition.trimmed().isEmpty())
            return {};
        sql = QStringLiteral("SELECT `label`, `fieldtext`, `name`, `label_default` FROM %1 WHERE %2 ORDER BY "
                             "upper(name) ASC")
                  .arg(table(), condition);
    }
    doQueryAndFetchResultsAs(sql, ResultRowsAsDictionaries);
    QVariantList rows = myDao()->theResults();
    if (settings().localizeFieldLabels() >= 1) {
        // As in loadFromColumnValues, only a label equal to its default is localised. toMap gives
        // a copy, so the changed map must be put back into the list; `label_default` stays as
        // stored.
        for (QVariant& item : rows) {
            QVariantMap row = item.toMap();
            const QString label = row.value(QStringLiteral("label")).toString();
            if (label == row.value(QStringLiteral("label_default")).toString()) {
                row.insert(QStringLiteral("label"),
                           localizedLabelForFieldNamed(label, row.value(QStringLiteral("name")).toString()));
                item = row;
            }
        }
    }
    return rows;
}

void TextFields::enableLabelEditingForCategoryAndWhere(const QString& category, const QString& extraCondition)
{
    // An empty category matches only rows whose category is empty here, unlike in
    // idsForCategoryAndWhereSortBy, where it means the whole table. The extra condition must again
    // be empty or start with AND.
    doQuery(QStringLiteral("UPDATE %1 SET `canEditLabel` = '1' WHERE `category` = '%2' %3")
                .arg(table(), esc(category), extraCondition));
}
