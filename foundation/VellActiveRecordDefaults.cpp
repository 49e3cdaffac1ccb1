// Default records, list order, unique values, UUID fills, IN-list texts,
// lookups and the record clone of the record base.
//
// Default rows live in the copy of the main database among the application's
// resources, opened read-only. A copy in the user's database keeps the
// default row's own key (and list position), so later releases can add
// defaults above the highest key a user already has.

#include "VellActiveRecord.h"

#include "VellDAO.h"
#include "VellUtilsText.h"

#include "Log.h"

#include <QRegularExpression>

namespace {

QString keyText(qint64 value)
{
    return QString::number(value);
}

// The decimal text of a number value; null for anything else.
QString numberText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return VellUtils::shortestNumberText(value.toDouble());
    default:
        return QString();
    }
}

QString numberedVariant(const QString& base, qint64 number)
{
    if (base.endsWith(QLatin1Char('#')))
        return base + QString::number(number);
    return base + QLatin1Char(' ') + QString::number(number);
}

// A row's key, whatever shape the row came in.
qint64 keyOfElement(const QVariant& element)
{
    if (element.typeId() == QMetaType::QVariantList)
        return element.toList().value(0).toLongLong();
    if (element.typeId() == QMetaType::QVariantMap)
        return element.toMap().value(QStringLiteral("pk")).toLongLong();
    return element.toLongLong();
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

// ---------------------------------------------------------------------------
// Default records

bool VellActiveRecord::openBundleDatabase()
{
    m_myDao->closeDatabase();
    return m_myDao->openDatabaseInBundle(QString::fromLatin1(VellDAO::kMainDatabaseName));
}

quint64 VellActiveRecord::countBundleRecords()
{
    closeMyDatabase();
    openBundleDatabase();
    const quint64 total = count();
    closeMyDatabase();
    reopenMyDatabase();
    return total;
}

void VellActiveRecord::copyDefaultRow(qint64 defaultPk, bool restoreUserSort)
{
    closeMyDatabase();
    openBundleDatabase();
    open(defaultPk);
    const qint64 loadedPk = m_pk;
    const qint64 loadedUserSort = m_userSort;
    closeMyDatabase();
    reopenMyDatabase();
    if (loadedPk == 0)
        return;
    m_pk = 0;
    save();
    if (m_pk == 0) {
        VELL_LOG(QStringLiteral("default row %1 of '%2' was not copied").arg(keyText(defaultPk), m_myTableName));
        return;
    }
    if (restoreUserSort) {
        doQuery(QStringLiteral("UPDATE %1 SET `pk` = '%2', `userSort` = '%3' WHERE `pk` = '%4'")
                    .arg(m_myTableName, keyText(loadedPk), keyText(loadedUserSort), keyText(m_pk)));
    } else {
        doQuery(QStringLiteral("UPDATE %1 SET `pk` = '%2' WHERE `pk` = '%3'")
                    .arg(m_myTableName, keyText(loadedPk), keyText(m_pk)));
    }
    m_pk = loadedPk;
}

void VellActiveRecord::importAllRecordsFromBundle()
{
    if (count() != 0)
        return;
    closeMyDatabase();
    openBundleDatabase();
    const QVariantList defaultKeys = getIDs();
    for (const QVariant& key : defaultKeys)
        copyDefaultRow(key.toLongLong(), m_hasUserSortField);
    closeMyDatabase();
    reopenMyDatabase();
}

void VellActiveRecord::importNewRecordsFromBundle()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 ORDER BY `pk` DESC LIMIT 1").arg(m_myTableName),
                             ResultSingleColumnValues);
    if (m_myDao->theResults().isEmpty())
        return;
    const qint64 highest = m_myDao->theResults().first().toLongLong();
    closeMyDatabase();
    openBundleDatabase();
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 WHERE `pk` > '%2' ORDER BY `pk` ASC")
                                 .arg(m_myTableName, keyText(highest)),
                             ResultSingleColumnValues);
    const QVariantList defaultKeys = m_myDao->theResults();
    for (const QVariant& key : defaultKeys)
        copyDefaultRow(key.toLongLong(), false);
    closeMyDatabase();
    reopenMyDatabase();
}

void VellActiveRecord::deleteRecordsNotInBundleForKeyField(const QString& column)
{
    const QString sql = QStringLiteral("SELECT `%1` FROM %2 WHERE `%1` <> '' ORDER BY `pk` ASC").arg(column, m_myTableName);
    closeMyDatabase();
    openBundleDatabase();
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    const QVariantList defaults = m_myDao->theResults();
    closeMyDatabase();
    reopenMyDatabase();
    // Without any default values (no resource table) nothing can be judged.
    if (defaults.isEmpty())
        return;
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    const QVariantList values = m_myDao->theResults();
    QVariantList strays;
    for (const QVariant& value : values) {
        const bool known = std::any_of(defaults.begin(), defaults.end(),
                                       [&value](const QVariant& d) { return sameValue(d, value); });
        if (!known)
            strays << value;
    }
    if (!strays.isEmpty())
        doQuery(QStringLiteral("DELETE FROM `%1` WHERE `%2` IN (%3)")
                    .arg(m_myTableName, column, delimitedStringForDataInArray(strays)));
}

// ---------------------------------------------------------------------------
// List order

qint64 VellActiveRecord::nextUserSort()
{
    const quint64 rows = count();
    if (rows == 0)
        return 0;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `userSort` FROM `%1` ORDER BY `userSort` DESC LIMIT 1").arg(m_myTableName),
                             ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    if (results.isEmpty())
        return static_cast<qint64>(rows) + 1;
    return results.first().toLongLong() + 1;
}

void VellActiveRecord::rebuildUserSortsFromArray(const QVariantList& list)
{
    if (list.isEmpty())
        return;
    beginTransaction();
    for (qsizetype i = 0; i < list.size(); ++i) {
        doQuery(QStringLiteral("UPDATE `%1` SET `userSort` = '%2' WHERE `pk` = '%3'")
                    .arg(m_myTableName, keyText(i), keyText(keyOfElement(list.at(i)))));
    }
    endTransaction();
}

// ---------------------------------------------------------------------------
// Unique values

QString VellActiveRecord::uniqueValueStrForFieldIgnoreRecordID(const QString& value, const QString& column,
                                                              qint64 ignorePk)
{
    return uniqueValueStrForFieldInTableIgnoreRecordID(value, column, m_myTableName, ignorePk);
}

QString VellActiveRecord::uniqueValueStrForFieldInTableIgnoreRecordID(const QString& value, const QString& column,
                                                                      const QString& table, qint64 ignorePk)
{
    static const QRegularExpression trailingDigits(QStringLiteral("([0-9]+)$"));
    QString base = value;
    QString candidate = value;
    qint64 number = 1;
    const QRegularExpressionMatch match = trailingDigits.match(value);
    if (!value.isEmpty() && match.hasMatch()) {
        number = match.captured(1).toLongLong() + 1;
        base = value.left(match.capturedStart(1)).trimmed();
        candidate = numberedVariant(base, number);
    }
    if (isUniqueValueStrForFieldInTableIgnoreRecordID(candidate, column, table, ignorePk))
        return candidate;
    for (qint64 m = number;; ++m) {
        candidate = numberedVariant(base, m);
        if (isUniqueValueStrForFieldInTableIgnoreRecordID(candidate, column, table, ignorePk))
            return candidate;
    }
}

bool VellActiveRecord::isUniqueValueStrForFieldInTableIgnoreRecordID(const QString& value, const QString& column,
                                                                     const QString& table, qint64 ignorePk)
{
    // Production names are told apart without regard to letter case.
    const bool noCase = column == QLatin1String("production") && table == QLatin1String("projects");
    QString sql = QStringLiteral("SELECT `%1` FROM %2 WHERE `%1` = '%3'%4")
                      .arg(column, table, escape_str(value), noCase ? QStringLiteral(" COLLATE NOCASE") : QString());
    if (ignorePk != 0)
        sql += QStringLiteral(" AND `pk` <> '%1'").arg(keyText(ignorePk));
    sql += QStringLiteral(" LIMIT 1");
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    return m_myDao->theResults().isEmpty();
}

// ---------------------------------------------------------------------------
// UUID fills

QString VellActiveRecord::uuidStringForQuery()
{
    return QStringLiteral(
        "hex( randomblob(4)) || '-' || hex( randomblob(2)) || '-' || '4' || substr( hex( randomblob(2)), 2) || '-' || "
        "substr('AB89', 1 + (abs(random()) % 4) , 1)  || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))");
}

void VellActiveRecord::populateUUIDfieldNamedInTableNamed(const QString& column, const QString& table)
{
    doQuery(QStringLiteral("UPDATE `%1` SET `%2` = %3 WHERE (`%2` = '' OR `%2` IS NULL)")
                .arg(table, column, uuidStringForQuery()));
}

void VellActiveRecord::populateRelatedProjectUUID()
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `project_id` <> '0' AND (`project_uuid` = '' OR `project_uuid` IS NULL) LIMIT 1")
            .arg(m_myTableName),
        ResultSingleColumnValues);
    if (m_myDao->theResults().isEmpty())
        return;
    // Only empty identities are filled, and only from a project that exists
    // and has one: a valid identity is never blanked.
    doQuery(QStringLiteral("UPDATE `%1` SET `project_uuid` = (SELECT p.`project_uuid` FROM `projects` p WHERE p.pk = `%1`.project_id) "
                           "WHERE `project_id` <> '0' AND (`project_uuid` = '' OR `project_uuid` IS NULL) "
                           "AND EXISTS (SELECT 1 FROM `projects` p WHERE p.pk = `%1`.project_id "
                           "AND p.`project_uuid` IS NOT NULL AND p.`project_uuid` <> '')")
                .arg(m_myTableName));
}

// ---------------------------------------------------------------------------
// IN-list and name-list texts

QString VellActiveRecord::delimitedStringForDataInArray(const QVariantList& values)
{
    static const QString separator = QStringLiteral("<^>");
    QStringList items;
    items.reserve(values.size());
    for (const QVariant& value : values) {
        const QString number = numberText(value);
        items << (number.isNull() ? value.toString() : number);
    }
    QString text = escape_str(QVariant(items.join(separator)));
    text.replace(separator, QStringLiteral("', '"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString VellActiveRecord::delimitWithPrefixSuffixForComponentsInArray(const QString& prefix, const QString& suffix,
                                                                    const QVariantList& values)
{
    QStringList items;
    items.reserve(values.size());
    for (const QVariant& value : values) {
        const QString number = numberText(value);
        items << prefix + (number.isNull() ? escape_str(value) : number) + suffix;
    }
    return items.join(QLatin1String(", "));
}

QString VellActiveRecord::quoteDelimitedStringForComponentsInArray(const QVariantList& values)
{
    return delimitWithPrefixSuffixForComponentsInArray(QStringLiteral("'"), QStringLiteral("'"), values);
}

QString VellActiveRecord::tickDelimitedStringForComponentsInArray(const QVariantList& values)
{
    return delimitWithPrefixSuffixForComponentsInArray(QStringLiteral("`"), QStringLiteral("`"), values);
}

// ---------------------------------------------------------------------------
// Key and value lookups

qint64 VellActiveRecord::idForFirstRecordWithValueInColumn(const QString& value, const QString& column)
{
    return idForRecordWithValueInColumnOfTableDescending(value, column, m_myTableName, false);
}

qint64 VellActiveRecord::idForLastRecordWithValueInColumn(const QString& value, const QString& column)
{
    return idForRecordWithValueInColumnOfTableDescending(value, column, m_myTableName, true);
}

qint64 VellActiveRecord::idForRecordWithValueInColumnOfTableDescending(const QString& value, const QString& column,
                                                                       const QString& table, bool descending)
{
    if (value.isEmpty() || column.isEmpty())
        return 0;
    const QString escapedColumn = escape_str(column);
    // The value is bound as the text its quoted literal stood for, so a
    // look-up made once per row compiles its statement once.
    QString bound = sqlLiteralText(value);
    bound.remove(QChar(0));
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 WHERE `%2` = ? ORDER BY `%2` %3 LIMIT 1")
                                           .arg(escape_str(table), escapedColumn,
                                                descending ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                                       {bound}, ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    return results.size() == 1 ? results.first().toLongLong() : 0;
}

QVariantList VellActiveRecord::queryValuesArrayForFieldWhereSortNumeric(const QString& column, const QString& clause,
                                                                        bool numeric)
{
    return queryValuesArrayForFieldWhereSortNumericDescending(column, clause, numeric, false);
}

QVariantList VellActiveRecord::queryValuesArrayForFieldWhereSortNumericDescending(const QString& column,
                                                                                  const QString& clause, bool numeric,
                                                                                  bool descending)
{
    const QString condition = clause.startsWith(QLatin1String("WHERE"))
        ? QStringLiteral("%1 AND `%2` <> ''").arg(clause, column)
        : QStringLiteral("WHERE `%1` <> ''").arg(column);
    QString order = numeric ? QStringLiteral("ORDER BY ABS(`%1`)").arg(column) : QStringLiteral("ORDER BY `%1`").arg(column);
    if (descending)
        order += QStringLiteral(" DESC");
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `%1` FROM %2 %3 GROUP BY `%1` %4").arg(column, m_myTableName, condition, order),
                             ResultSingleColumnValues);
    return m_myDao->theResults();
}

// ---------------------------------------------------------------------------
// Record clone

void VellActiveRecord::cloneRecordsWithSourceProjectIDDestProjectIDDestProjectUUID(qint64 sourceProjectID,
                                                                                  qint64 destProjectID,
                                                                                  const QString& destProjectUUID)
{
    if (sourceProjectID == destProjectID || sourceProjectID <= 0 || destProjectID <= 0 || destProjectUUID.isEmpty())
        return;
    const QString schema = schemaForTableNamed(m_myTableName);
    if (!schema.contains(QLatin1String("project_id")) || !schema.contains(QLatin1String("project_uuid")))
        return;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = '%2'")
                                 .arg(m_myTableName, keyText(sourceProjectID)),
                             ResultSingleColumnValues);
    const QVariantList keys = m_myDao->theResults();
    for (const QVariant& key : keys) {
        open(key.toLongLong());
        if (m_pk == 0)
            continue;
        m_pk = 0;
        useProjectIDUUID(destProjectID, destProjectUUID);
        save();
    }
}
