/*
 * Stores the pieces of composed file names, one table row per piece, and answers a style's pieces
 * in composing order. The object holds one row at a time: openElementAtIndexForStyleID() fills it,
 * the setters change it in memory, and save() writes it back after settling the readonly flag, the
 * colons and, for a new piece, the position. The list queries return keys only, so a caller opens
 * each piece before reading it. wakeFromInit() must have run first, as it makes the table and
 * fills in the readonly values that the editing query relies on.
 */
#include "FilenameElements.h"

#include "VellDAO.h"

QString FilenameElements::createTableSql()
{
    // loadFieldMembers() reads the columns by their number in this order, so a new column belongs
    // at the end.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (pk integer PRIMARY KEY AUTOINCREMENT,userSort integer,"
                          "style_id integer,kind integer,padlength integer,padstring varchar(7),data varchar(31),"
                          "readonly boolean)")
        .arg(QLatin1String(kTableName));
}

void FilenameElements::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), createTableSql());
    setHasUserSortField(true);
    addFields({{QStringLiteral("readonly"), QStringLiteral("boolean")}});
    beginTransaction();
    for (const char* column : {"style_id", "userSort", "readonly"})
        addIndexToTableForFieldNamed(myTableName(), QString::fromLatin1(column));
    endTransaction();
    // A NULL is not equal to '0' in SQL, so without this step such rows would drop out of
    // elementsForEditingWithStyleID().
    doQuery(QStringLiteral("UPDATE `%1` SET `readonly` = '0' WHERE `readonly` IS NULL ").arg(myTableName()));
}

void FilenameElements::nuInstance()
{
    VellActiveRecord::nuInstance();
    setUserSort(0);
    m_style_id = 0;
    m_kind = TextElement;
    m_padlength = 0;
    m_padstring = QStringLiteral("0");
    m_data = QString(QLatin1String(""));
    m_readonly = false;
}

void FilenameElements::loadFieldMembers()
{
    // The reset comes first so that an empty row leaves the start values and not those of the row
    // held before.
    nuInstance();
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    setPk(integerAt(row, 0));
    setUserSort(integerAt(row, 1));
    m_style_id = integerAt(row, 2);
    m_kind = integerAt(row, 3);
    m_padlength = integerAt(row, 4);
    m_padstring = stringAt(row, 5);
    m_data = stringAt(row, 6);
    if (row.size() > 7)
        m_readonly = boolAt(row, 7);
}

void FilenameElements::save()
{
    // A data-field value always comes from its source and a counter always
    // steps; neither is typed over.
    if (m_kind == DataFieldElement)
        m_readonly = true;
    else if (m_kind == CounterElement)
        m_readonly = false;
    // ":" separates the element values of a composed field.
    m_padstring.replace(QLatin1Char(':'), QLatin1Char('0'));
    // Padding keeps its length while data gets shorter: a padstring ":" becomes "0", data "12:30"
    // becomes "1230".
    m_data.remove(QLatin1Char(':'));
    // A new element goes after the style's last one.
    if (pk() <= 0) {
        // A negative key also counts as new. Any position the caller has set is replaced here,
        // while a row that already has a key keeps its own.
        setPk(0);
        setUserSort(nextUserSortForStyleID(m_style_id));
    }
    saveRowValues({QStringLiteral("userSort"), QStringLiteral("style_id"), QStringLiteral("kind"),
                   QStringLiteral("padlength"), QStringLiteral("padstring"), QStringLiteral("data"),
                   QStringLiteral("readonly")},
                  {userSort(), m_style_id, m_kind, m_padlength, m_padstring, m_data, integerFromBoolean(m_readonly)});
}

void FilenameElements::openElementAtIndexForStyleID(qint64 position, qint64 styleID)
{
    openWhere(QStringLiteral("WHERE `style_id` = '%1' AND `userSort` = '%2' LIMIT 1")
                  .arg(QString::number(styleID), QString::number(position)));
}

QVariantList FilenameElements::elementsForStyleID(qint64 styleID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `style_id` = '%2' ORDER BY `userSort` ASC, `pk` ASC")
                                 .arg(myTableName(), QString::number(styleID)),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}

QVariantList FilenameElements::elementsForEditingWithStyleID(qint64 styleID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `style_id` = '%2' AND `readonly` = '0' "
                                            "ORDER BY `userSort` ASC, `pk` ASC")
                                 .arg(myTableName(), QString::number(styleID)),
                             ResultSingleColumnValues);
    return myDao()->theResults();
}

qint64 FilenameElements::nextUserSortForStyleID(qint64 styleID)
{
    // The count decides only for a style that has no elements. With 12 rows in the table, a style
    // whose last position is 4 gets 5, a style without elements gets 13, and an empty table gives
    // 0.
    const quint64 rows = count();
    if (rows == 0)
        return 0;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `userSort` FROM `%1` WHERE `style_id` = '%2' ORDER BY `userSort` DESC limit 1")
                                 .arg(myTableName(), QString::number(styleID)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    if (!results.isEmpty())
        return results.first().toLongLong() + 1;
    // The first element of a style starts past every position in use; the
    // next renumbering brings it to 0.
    return static_cast<qint64>(rows) + 1;
}

void FilenameElements::rebuildUserSortsForStyleID(qint64 styleID)
{
    // Positions 13, 14 and 17 become 0, 1 and 2; elements sharing a position are ordered by key,
    // the older first.
    rebuildUserSortsFromArray(elementsForStyleID(styleID));
}
