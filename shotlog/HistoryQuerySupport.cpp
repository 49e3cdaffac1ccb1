/*
 * Runs SQL for a record, turns the answers into Qt values, and turns Qt values into SQL text or
 * bound parameters. The plain readers send a statement through the record and then collect the
 * rows from its DAO; columnValues and boundRows do this for the typed lists built on them. Nothing
 * is kept here: an answer lives in the record's DAO, so it is collected before the next query on
 * that record. The time-match read differs in handing on rows one by one while the statement
 * steps.
 */
#include "HistoryQuerySupport.h"

#include "ReadAlongside.h"
#include "SqlMoments.h"
#include "VellActiveRecord.h"
#include "VellDAO.h"

#include "VellUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <sqlite3.h>

namespace HistoryQuerySupport {

QString idText(qint64 id)
{
    return QString::number(id);
}

QString momentText(double seconds)
{
    return SqlMoments::exactText(seconds);
}

// Rows may already have gone to row when a later one turns out not comparable. On false the caller
// must therefore drop whatever it has gathered so far.
bool stepTimeMatchRows(VellActiveRecord& record, const QString& sql, const std::function<void(sqlite3_stmt*)>& row,
                       const QString& alongsideFile)
{
    bool comparable = true;
    const auto filtered = [&](sqlite3_stmt* statement) {
        // Once one row is not comparable the flag stays down, and the remaining rows are stepped
        // over without reaching row.
        if (!comparable || sqlite3_column_int64(statement, 4) != 0) {
            comparable = false;
            return;
        }
        if (sqlite3_column_int64(statement, 5) == 0)
            row(statement);
    };
    const bool read = alongsideFile.isEmpty() ? record.myDao()->stepRowsOfQuery(sql, filtered)
                                              : ReadAlongside::stepRowsOfQuery(alongsideFile, sql, filtered);
    return read && comparable;
}

QString directionText(const QString& direction)
{
    // Only one of two fixed words can come back, so none of the caller's text enters the
    // statement.
    return direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                              : QStringLiteral("ASC");
}

QVariant singleAnswer(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    const QVariantList& results = record.myDao()->theResults();
    // Two or more rows give an invalid value just as none does, so a statement that may match
    // several needs its own LIMIT 1.
    return results.size() == 1 ? results.first() : QVariant();
}

QVariantList columnValues(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    return record.myDao()->theResults();
}

QList<qint64> idList(VellActiveRecord& record, const QString& sql)
{
    const QVariantList values = columnValues(record, sql);
    QList<qint64> ids;
    ids.reserve(values.size());
    // A NULL or a text that is no number becomes 0 and keeps its place, so the list is as long as
    // the answer.
    for (const QVariant& value : values)
        ids << value.toLongLong();
    return ids;
}

QStringList textList(VellActiveRecord& record, const QString& sql)
{
    const QVariantList values = columnValues(record, sql);
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant& value : values)
        texts << value.toString();
    return texts;
}

// The shape decides what each element of the answer is: a bare value, an array or a dictionary.
QVariantList boundRows(VellActiveRecord& record, const QString& sql, const QVariantList& values, qint64 shape)
{
    record.doQueryWithValuesAndFetchResultsAs(sql, values, shape);
    return record.myDao()->theResults();
}

QVariant boundSingleAnswer(VellActiveRecord& record, const QString& sql, const QVariantList& values)
{
    const QVariantList results = boundRows(record, sql, values, ResultSingleColumnValues);
    return results.size() == 1 ? results.first() : QVariant();
}

QList<qint64> boundIdList(VellActiveRecord& record, const QString& sql, const QVariantList& values)
{
    const QVariantList results = boundRows(record, sql, values, ResultSingleColumnValues);
    QList<qint64> ids;
    ids.reserve(results.size());
    for (const QVariant& value : results)
        ids << value.toLongLong();
    return ids;
}

QStringList boundTextList(VellActiveRecord& record, const QString& sql, const QVariantList& values)
{
    const QVariantList results = boundRows(record, sql, values, ResultSingleColumnValues);
    QStringList texts;
    texts.reserve(results.size());
    for (const QVariant& value : results)
        texts << value.toString();
    return texts;
}

qint64 boundCount(VellActiveRecord& record, const QString& sql, const QVariantList& values)
{
    return boundSingleAnswer(record, sql, values).toLongLong();
}

// The numbers 3 and 5 become the text [3,5], which json_each takes apart again. An empty list
// becomes [], which yields no rows, so an IN over it matches nothing.
QVariant boundListValue(const QVariantList& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(values)).toJson(QJsonDocument::Compact));
}

// JSON quotes and escapes each text, so commas and quotation marks inside one do not split it.
QVariant boundListValue(const QStringList& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

QList<qint64> shootDaysFromListText(const QString& text)
{
    QList<qint64> days;
    // "3, 5,,7" gives 3, 5 and 7; order and repeated days are kept.
    const QStringList elements = text.split(QLatin1Char(','));
    for (const QString& element : elements) {
        const QString trimmed = element.trimmed();
        if (!trimmed.isEmpty())
            days << VellUtils::integerValue(trimmed);
    }
    return days;
}

// The result holds only digits, minus signs and commas, so it can be pasted into a statement. An
// empty list gives an empty text, which callers rule out beforehand.
QString numberListText(const QList<qint64>& numbers)
{
    QStringList texts;
    texts.reserve(numbers.size());
    for (qint64 number : numbers)
        texts << QString::number(number);
    return texts.join(QLatin1Char(','));
}

} // namespace HistoryQuerySupport
